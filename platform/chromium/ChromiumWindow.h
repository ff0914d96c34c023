#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

#include "DevToolsPipe.h"

// One Chromium window as a browser window on the session bus, with the names, object
// and interfaces the stand-in browser has (README). It has a bus connection of its own,
// opened when the window appears, so that the order in which windows join the bus is
// the order in which they opened.
//
// Every call that needs Chromium is answered only once Chromium has answered, so that
// the caller's timeout and error handling hold. Reads of the frame share one
// Browser.getWindowBounds for kBoundsLifetimeMilliseconds, which makes a listing one
// round trip to Chromium per window rather than four; a write drops it.
//
// The window's tabs are its page targets; the newest one stands for the window
// (LocationURL, Navigate2), since the protocol does not say which tab is in front.
class ChromiumWindow : public QDBusVirtualObject {
  Q_OBJECT

 public:
  static constexpr int kBoundsLifetimeMilliseconds = 200;

  // A window known to Chromium by windowId; serial is unique among the bridge's windows
  // for as long as it runs, so that the handle is unique on the desktop.
  ChromiumWindow(DevToolsPipe* pipe, int windowId, quint32 serial, QObject* parent = nullptr);
  // Leaves the bus: both names go with the connection.
  ~ChromiumWindow() override;

  ChromiumWindow(const ChromiumWindow&) = delete;
  ChromiumWindow& operator=(const ChromiumWindow&) = delete;

  // Joins the bus, exports the object and owns the window name, then the browser name.
  // False with the reason when the bus refuses any of it.
  bool JoinBus(QString* error);

  // The handle: the bridge's process id in the high 32 bits, the serial in the low ones.
  qlonglong Handle() const;

  void AddTab(const QString& targetId, const QString& address);
  // Whether the window had the tab.
  bool RemoveTab(const QString& targetId);
  bool HasTabs() const { return !tabs_.isEmpty(); }
  void SetTabAddress(const QString& targetId, const QString& address);
  // The page's DevTools session has ended; the next Navigate2 attaches again.
  void ForgetSession(const QString& sessionId);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Tab {
    QString targetId;
    QString address;
    QString sessionId;
  };
  using BoundsReady = std::function<void(const QJsonObject& bounds, const QString& error)>;

  void Get(const QDBusMessage& call);
  void GetAll(const QDBusMessage& call);
  void Set(const QDBusMessage& call);
  void Navigate(const QDBusMessage& call);
  void Close();

  void WithBounds(BoundsReady ready);
  void SetBound(const QDBusMessage& call, const QString& bound, int value);
  void NavigateTab(const QString& targetId, const QString& sessionId, const QDBusMessage& call);
  Tab* FindTab(const QString& targetId);

  void Reply(const QDBusMessage& call, const QVariant& value = QVariant());
  void Fail(const QDBusMessage& call, const QString& name, const QString& text);
  void FailDevTools(const QDBusMessage& call, const QString& command, const QString& error);

  DevToolsPipe* pipe_;
  int windowId_;
  quint32 serial_;
  QString connectionName_;
  QDBusConnection connection_;
  QList<Tab> tabs_;
  QJsonObject bounds_;
  QElapsedTimer boundsAge_;
  QList<BoundsReady> boundsWaiting_;
};
