#pragma once

#include <xcb/xcb.h>

#include <QtGlobal>
#include <optional>

#include "FrameRectangle.h"

// The shadow Chromium draws around its own frame on X11 where a compositing window manager
// runs (GNOME Shell and KWin, on their XWayland too), as Chromium announces it on its X
// window in _GTK_FRAME_EXTENTS. Browser.getWindowBounds and setWindowBounds give and take
// the X window, shadow included; what the user sees, and what Left/Top/Width/Height mean,
// is the frame inside it. Without a compositor (openbox, whose X screen's _NET_WM_CM_S
// selection nobody owns) there is no shadow, and what Chromium announces there stays
// counted in, as it always was.
//
// Chromium's X window is told by its owner and its place, never by its title: the windows
// on the window manager's list (_NET_CLIENT_LIST) drawn by Chromium's process
// (_NET_WM_PID) that stand exactly at the bounds Chromium reports. Several of them may
// stand there (windows of one size stacked on one another): their shadows are then the
// same, or the answer is that the shadow is not known.
class ChromiumShadows {
 public:
  // Left, right, top and bottom, in pixels, as _GTK_FRAME_EXTENTS gives them.
  struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    friend bool operator==(const Extents&, const Extents&) = default;
  };

  // Connects to the X server DISPLAY names, the one Chromium runs on; without one, every
  // shadow is none.
  ChromiumShadows();
  ~ChromiumShadows();

  ChromiumShadows(const ChromiumShadows&) = delete;
  ChromiumShadows& operator=(const ChromiumShadows&) = delete;

  // The process whose windows are Chromium's; 0 until Chromium runs.
  void SetProcess(qint64 pid) { pid_ = pid; }

  // The shadow of Chromium's window whose X window stands at bounds: none where its X
  // window announces none or there is no X server; nothing where no window of Chromium's
  // stands there (the window manager moved it a moment ago), or those that do disagree.
  std::optional<Extents> Of(const FrameRectangle& bounds) const;

  // The visible frame of an X window at bounds with that shadow, and the other way round.
  static FrameRectangle Inside(const FrameRectangle& bounds, const Extents& shadow);
  static FrameRectangle Around(const FrameRectangle& visible, const Extents& shadow);

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clientList_ = XCB_NONE;
  xcb_atom_t pidAtom_ = XCB_NONE;
  xcb_atom_t extentsAtom_ = XCB_NONE;
  xcb_atom_t compositorSelection_ = XCB_NONE;
  qint64 pid_ = 0;
};
