#pragma once

#include <QString>

// A window's visible frame on the desktop, in pixels: without the shadow a client may draw
// around it, as X11's window managers and Kafran's saved sets count it.
struct Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const Frame&, const Frame&) = default;
};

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
