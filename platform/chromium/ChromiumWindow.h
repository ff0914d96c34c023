#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "DevToolsPipe.h"

// One Chromium window as a browser window on the session bus, with the names, object
// and interfaces the stand-in browser has (README). It has a bus connection of its own,
// opened when the window appears, so that the order in which windows join the bus is
// the order in which they opened.
//
// Every call that needs Chromium is answered only once Chromium has answered, so that
// the caller's timeout and error handling hold; a call still waiting when the window
// goes is answered that the window is gone. Reads of the frame share one
// Browser.getWindowBounds for kBoundsLifetimeMilliseconds, which makes a listing one
// round trip to Chromium per window rather than four; a write drops it.
//
// The window's tabs are its page targets, which the session moves between windows as
// Chromium does. The tab in front stands for the window (LocationURL, Navigate2), minimised
// or not: the protocol has no word for it, so with several tabs the bridge's extension
// is asked (ChromiumSession.h), and where it cannot answer, each tab for its page's
// visibility, which only the front tab of a window on screen has.
class ChromiumWindow : public QDBusVirtualObject {
  Q_OBJECT

 public:
  static constexpr int kBoundsLifetimeMilliseconds = 200;
  // Writes within this long of the last one change the rectangle that one asked for.
  static constexpr int kAskedLifetimeMilliseconds = 1000;
  // How long after a write of fewer than the four edges the rectangle is sent, unless a
  // write of the last edge or another call sends it first.
  static constexpr int kGatherMilliseconds = 100;
  static constexpr qsizetype kEdges = 4;
  // How long after the last write the window is compared with the rectangle asked for,
  // and how often it is sent there again at most.
  static constexpr int kSettleMilliseconds = 150;
  static constexpr int kMostCorrections = 3;

  struct Tab {
    QString targetId;
    QString address;
    // The page's own DevTools session, once attached.
    QString sessionId;
    // The address a navigation asked for on the bus left behind: Chromium's notices may
    // still name it for a moment, and they are stale.
    QString leaving = {};
  };

  // Brings the session's picture of Chromium's windows up to date, which may close this
  // one, then runs the function. Unless forced, a picture taken a moment ago will do.
  using Sync = std::function<void(std::function<void()> then, bool force)>;
  // Gives the target ids of the tabs in front in Chromium's windows, or nothing.
  using ActiveTabs =
      std::function<void(std::function<void(const std::optional<QStringList>& targetIds)>)>;

  // A window known to Chromium by windowId; serial is unique among the bridge's windows
  // for as long as it runs, so that the handle is unique on the desktop.
  ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, Sync sync, ActiveTabs activeTabs,
                 QObject* parent = nullptr);
  // Answers the calls still waiting, then leaves the bus: both names go with the
  // connection.
  ~ChromiumWindow() override;

  ChromiumWindow(const ChromiumWindow&) = delete;
  ChromiumWindow& operator=(const ChromiumWindow&) = delete;

  // Joins the bus, exports the object and owns the window name, then the browser name.
  // False with the reason when the bus refuses any of it.
  bool JoinBus(QString* error);

  // The handle: the bridge's process id in the high 32 bits, the window's key in the low
  // ones (BrowserBusJoin.h).
  qlonglong Handle() const;

  void PutTab(Tab tab);
  // The tab, when the window had it.
  std::optional<Tab> TakeTab(const QString& targetId);
  bool HasTabs() const { return !tabs_.isEmpty(); }
  void SetTabAddress(const QString& targetId, const QString& address);
  // The tab is on its way to the address, which it shows from now on.
  void SetTabNavigating(const QString& targetId, const QString& address);
  // The page's DevTools session has ended; the next command to it attaches again.
  void ForgetSession(const QString& sessionId);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // A call from the bus, numbered so that it is answered once.
  struct Call {
    quint64 id;
    QDBusMessage message;
  };
  using BoundsReady = std::function<void(const QJsonObject& bounds, const QString& error)>;
  // The front tab's id, or empty when the window has no tab left.
  using FrontReady = std::function<void(const QString& targetId)>;
  using SessionReady = std::function<void(const QString& sessionId, const QString& error)>;

  void Get(const Call& call, const QString& property);
  void GetAll(const Call& call);
  void Navigate(const Call& call);
  void Close();

  void WithBounds(BoundsReady ready);
  void SetBound(const Call& call, const QString& bound, int value);
  // Sends the rectangle asked for; the call, if any, is answered with what Chromium made of
  // it, and otherwise a refusal answers the next call.
  void SendAsked(const std::optional<Call>& call);
  // Sends the window from the rectangle it stands at, as far as known, to another.
  void SendRectangle(const QJsonObject& from, const QJsonObject& to,
                     const std::function<void(const QString& error)>& done);
  void Settle();
  void WithFrontTab(FrontReady ready);
  void ProbeVisibility(FrontReady ready);
  void WithSession(const QString& targetId, SessionReady ready);
  void NavigateTab(const QString& targetId, const QString& sessionId, const Call& call);
  Tab* FindTab(const QString& targetId);
  QString AddressOf(const QString& targetId) const;

  void Reply(const Call& call, const QVariant& value = QVariant());
  void Fail(const Call& call, const QString& name, const QString& text);
  // Chromium refused a command: once the session has caught up, a window that has gone
  // says so; otherwise the failure, a Polish sentence, is followed by Chromium's text.
  void FailChromium(const Call& call, const QString& failure, const QString& error);

  DevToolsPipe* pipe_;
  int windowId_;
  quint32 serial_;
  Sync sync_;
  ActiveTabs activeTabs_;
  QString connectionName_;
  QDBusConnection connection_;
  QList<Tab> tabs_;
  // The tab last found in front, for a window none of whose tabs is visible.
  QString front_;
  QJsonObject bounds_;
  QElapsedTimer boundsAge_;
  QList<BoundsReady> boundsWaiting_;
  // The rectangle the last write asked for, which the next writes change one edge of.
  QJsonObject asked_;
  QElapsedTimer askedAge_;
  // The rectangle last sent to Chromium (or read from it before the first write), the
  // edges written since, and Chromium's refusal of a rectangle sent with no call waiting.
  QJsonObject sent_;
  QSet<QString> gathered_;
  QTimer gather_;
  QString refused_;
  QTimer settle_;
  int corrections_ = 0;
  // Whether the window was in the normal state (not maximised, minimised or full screen)
  // when last read or written.
  bool normal_ = false;
  QHash<QString, QList<SessionReady>> attaching_;
  quint64 lastCallId_ = 0;
  // By number: the calls that wait for their answers.
  QHash<quint64, Call> waiting_;
};
