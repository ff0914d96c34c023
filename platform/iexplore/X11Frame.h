#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>
#include <functional>

// One top-level window's frame as the X server holds it, the window manager's
// decorations included. Qt's idea of a window's geometry follows the server's events, so
// it lags behind a window manager that is still working on a request; a move computed
// from it re-sends an old position. The frame is therefore read from the server at every
// use and placed with one request for all four edges.
class X11Frame : public QAbstractNativeEventFilter {
 public:
  // Watches the window's events for as long as this object lives. The window must exist.
  X11Frame(xcb_connection_t* connection, xcb_window_t window);
  ~X11Frame() override;
  X11Frame(const X11Frame&) = delete;
  X11Frame& operator=(const X11Frame&) = delete;

  // Where the frame stands now: the window's place on the screen widened by the frame
  // extents the window manager announces (none without a window manager).
  QRect Read() const;

  // Asks for the frame to stand at this rectangle: one move-and-resize of the window, its
  // inside being the rectangle less the current frame extents. The window manager may
  // still refuse or adjust it.
  void Place(const QRect& frame);

  // Run when the server reports the window moved or resized, and when the window manager
  // changes the frame's extents.
  std::function<void()> OnConfigured;
  std::function<void()> OnExtentsChanged;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QMargins Extents() const;
  void AskForFramePosition();

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t frameExtents_ = XCB_NONE;
};
