#pragma once

#include <QString>

#include "FrameRectangle.h"

// A window's visible frame on the desktop, in pixels: without the shadow a client may draw
// around it, as X11's window managers and Kafran's saved sets count it; the frame every
// process that serves browser windows reads and writes.
using Frame = FrameRectangle;

// One of the compositor's windows: the compositor's own id for it, the process that
// drew it, its title, its frame, whether it fills the screen (maximised or full screen),
// and a number that grows in the order the compositor made its windows.
struct CompositorWindow {
  QString id;
  qint64 pid = 0;
  QString title;
  Frame frame;
  bool maximised = false;
  qint64 sequence = 0;

  friend bool operator==(const CompositorWindow&, const CompositorWindow&) = default;
};
