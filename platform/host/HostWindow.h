#pragma once

#include <QString>

#include "BrowserWindowObject.h"
#include "CommandAnswer.h"

class BrowserHost;

// One browser window of the extension's browser as a browser window on the session bus
// (BrowserWindowObject), opened when the host learns of the window.
//
// LocationURL comes from the host's record of the tabs, which the extension's events keep
// current. The frame comes from the extension (one windows.get, whose tabs the record takes
// too); under a Wayland session it is read and written through the host's placement
// instead (the compositor, or an honest error where the desktop has no way), after the
// extension has said the window is still there. A read the browser answers that it knows
// no such window takes the window off the bus.
class HostWindow : public BrowserWindowObject {
  Q_OBJECT

 public:
  // The browser's window windowId; serial is unique among the host's windows for as long
  // as it runs, so that the handle is unique on the desktop.
  HostWindow(BrowserHost* host, int windowId, quint32 serial);

  // Joins the bus through joins, after the windows given to it before (BrowserBusJoinQueue):
  // connects, exports the object and owns the window name, then the browser name. joined
  // is called once, with the reason when the bus refused any of it, never after LeaveBus.
  void JoinBus(BrowserBusJoinQueue& joins, BrowserBusJoin::Joined joined);

  int WindowId() const { return windowId_; }

 protected:
  void Fetch(Wanted wanted, FetchDone done) override;
  void Write(const FrameRectangle& frame, Done done) override;
  void Navigate(const QString& address, Done done) override;
  void Close() override;

 private:
  // Reads the frame through the placement, once the browser has said the window is there.
  void FetchPlacedFrame(const FetchDone& done);
  // The browser's failure, as the window's.
  static Failure FailureOf(const CommandAnswer& answer);

  BrowserHost* host_;
  int windowId_;
  quint32 serial_;
};
