#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "BrowserWindowObject.h"
#include "ChromiumRectangleWriter.h"
#include "ChromiumShadows.h"
#include "ChromiumTabs.h"
#include "DevToolsPipe.h"

// One Chromium window as a browser window on the session bus (BrowserWindowObject), opened
// when the window appears. Its frame is Browser.getWindowBounds and ChromiumRectangleWriter,
// less the shadow Chromium draws around it where a compositor runs (ChromiumShadows.h);
// where the desktop takes no position from an X11 program (X11Placement.h), every read and
// write of the frame answers why instead, as the host's do there: Chromium's own idea of
// where its window stands is then not always where the desktop put it;
// its tabs are its page targets (ChromiumTabs), which the session moves between windows as
// Chromium does.
//
// The tab in front stands for the window (LocationURL, Navigate2), minimised or not: the
// protocol has no word for it, so with several tabs the bridge's extension is asked
// (ChromiumSession.h), and where it cannot answer, each tab for its page's visibility,
// which only the front tab of a window on screen has. A read of what is on screen first
// lets the session catch up with tabs that moved to or from this window; a command
// Chromium fails is reported once the session has caught up again, so that a window that
// has gone meanwhile says so instead.
class ChromiumWindow : public BrowserWindowObject {
  Q_OBJECT

 public:
  using Tab = ChromiumTabs::Tab;

  // Brings the session's picture of Chromium's windows up to date, which may close this
  // one, then runs the function. Unless forced, a picture taken a moment ago will do.
  using Sync = std::function<void(std::function<void()> then, bool force)>;
  // Gives the target ids of the tabs in front in Chromium's windows, or nothing.
  using ActiveTabs =
      std::function<void(std::function<void(const std::optional<QStringList>& targetIds)>)>;

  // A window known to Chromium by windowId; serial is unique among the bridge's windows
  // for as long as it runs, so that the handle is unique on the desktop. shadows outlives
  // the window; placementRefusal is the desktop's reason not to take a position, if it has
  // one.
  ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, Sync sync, ActiveTabs activeTabs,
                 const ChromiumShadows* shadows, std::optional<QString> placementRefusal,
                 QObject* parent = nullptr);

  // Joins the bus, exports the object and owns the window name, then the browser name.
  // False with the reason when the bus refuses any of it.
  bool JoinBus(QString* error);

  void PutTab(Tab tab) { tabs_.Put(std::move(tab)); }
  // The tab, when the window had it.
  std::optional<Tab> TakeTab(const QString& targetId) { return tabs_.Take(targetId); }
  bool HasTabs() const { return !tabs_.IsEmpty(); }
  void SetTabAddress(const QString& targetId, const QString& address) {
    tabs_.SetAddress(targetId, address);
  }
  // The page's DevTools session has ended; the next command to it attaches again.
  void ForgetSession(const QString& sessionId) { tabs_.ForgetSession(sessionId); }

 protected:
  void Fetch(Wanted wanted, FetchDone done) override;
  void Write(const FrameRectangle& frame, Done done) override;
  void Navigate(const QString& address, Done done) override;
  void Close() override;

 private:
  // The front tab's id, or empty when the window has no tab left.
  using FrontReady = std::function<void(const QString& targetId)>;
  using SessionReady = std::function<void(const QString& sessionId, const QString& error)>;

  using Shadow = ChromiumShadows::Extents;

  using BoundsRead = std::function<void(const QJsonObject& bounds, const QString& error)>;
  // Reads where Chromium has the window (its bounds with the windowState), which the
  // rectangle writer takes note of; read is not called once the window has gone.
  void ReadBounds(BoundsRead read);
  // The desktop's reason not to take a position, as the window's failure.
  Failure RefusedPlacement() const;

  // The shadow around the window at these bounds, as its X window announces it, or as it
  // was last known when its X window cannot be told right now.
  Shadow ShadowAt(const QJsonObject& bounds);
  // Writes the visible frame with the shadow around it. A window never seen in the normal
  // state (lookAgain) may take another shadow as the write makes it normal (it has none
  // while maximised): the frame is then written again with the one it shows.
  void WriteAround(const FrameRectangle& frame, const Shadow& shadow, bool lookAgain,
                   const Done& done);
  void WithFrontTab(FrontReady ready);
  void ProbeVisibility(FrontReady ready);
  void WithSession(const QString& targetId, SessionReady ready);
  void NavigateTab(const QString& targetId, const QString& sessionId, const QString& address,
                   const Done& done);
  // Chromium failed a command: once the session has caught up, a window that has gone
  // has answered its calls on its way out; otherwise done gets Chromium's refusal.
  void Refused(const QString& error, const Done& done);

  DevToolsPipe* pipe_;
  int windowId_;
  quint32 serial_;
  Sync sync_;
  ActiveTabs activeTabs_;
  ChromiumTabs tabs_;
  ChromiumRectangleWriter writer_;
  const ChromiumShadows* shadows_;
  std::optional<QString> placementRefusal_;
  // The shadow last found in the normal state, and whether the window was normal when
  // last read.
  std::optional<Shadow> shadow_;
  bool normal_ = false;
  QHash<QString, QList<SessionReady>> attaching_;
};
