#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "BrowserBusJoin.h"
#include "CommandAnswer.h"

class BrowserBusJoinQueue;
class BrowserHost;

// One browser window as a browser window on the session bus, with the names, object and
// interfaces of the stand-in browser (README). It has a bus connection of its own, opened
// in the order the host learns of the windows, so that the order in which windows join the
// bus is the order in which the browser created them.
//
// LocationURL comes from the host's record of the tabs, which the extension's events keep
// current. The frame comes from the extension: reads share one answer for
// kBoundsLifetimeMilliseconds (a listing asks once per window, and GetAll answers every
// property from one answer); a write sends the whole rectangle last asked for, so writes
// in any order end where asked, and drops the shared answer. Under a Wayland session the
// frame is read and written through the host's placement instead (the compositor, or an
// honest error where the desktop has no way), after the extension has said the window is
// still there. Every call that needs the
// browser is answered once the browser has answered, or with an error once the host stops
// waiting, and at once when the window goes meanwhile.
class HostWindow : public QDBusVirtualObject {
  Q_OBJECT

 public:
  static constexpr int kBoundsLifetimeMilliseconds = 200;

  // The browser's window windowId; serial is unique among the host's windows for as long
  // as it runs, so that the handle is unique on the desktop.
  HostWindow(BrowserHost* host, int windowId, quint32 serial);
  // Leaves the bus, if it has not yet.
  ~HostWindow() override;

  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Joins the bus through joins, after the windows given to it before (BrowserBusJoinQueue):
  // connects, exports the object and owns the window name, then the browser name. joined
  // is called once, with the reason when the bus refused any of it, never after LeaveBus.
  void JoinBus(BrowserBusJoinQueue& joins, BrowserBusJoin::Joined joined);
  // Answers the calls still waiting with "the window is gone", then leaves the bus.
  void LeaveBus();

  int WindowId() const { return windowId_; }
  // The host's process id in the high 32 bits, the window's key in the low ones
  // (BrowserBusJoin.h).
  qlonglong Handle() const;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  // The frame, valid when the answer succeeded.
  using BoundsReady = std::function<void(const CommandAnswer& answer, const Rectangle& bounds)>;

  void Get(int call, const QString& property);
  void GetAll(int call);
  void SetBound(int call, const QString& property, int value);
  void Navigate(int call, const QString& address);
  void Close();

  void WithBounds(BoundsReady ready);
  // Reads the frame through the placement, once the browser has said the window is there.
  void ReadPlacedFrame();
  // Keeps the frame read (when it was) and hands it to every read waiting for it.
  void Settle(const CommandAnswer& answer, const Rectangle& bounds);
  QVariantMap Properties(const Rectangle& bounds) const;

  int Open(const QDBusMessage& message);
  // The call to answer, taken off the calls open; nothing when it needs no answer now.
  std::optional<QDBusMessage> Take(int call);
  void Reply(int call, const QVariant& value = QVariant());
  void Fail(int call, const QString& name, const QString& text);
  void FailBrowser(int call, const QString& doing, const CommandAnswer& answer);

  BrowserHost* host_;
  int windowId_;
  quint32 serial_;
  QString connectionName_;
  QDBusConnection connection_;
  bool onBus_ = false;
  // Calls taken and not yet answered, by a number of the window's own.
  QHash<int, QDBusMessage> open_;
  int lastCall_ = 0;
  std::optional<Rectangle> bounds_;
  QElapsedTimer boundsAge_;
  QList<BoundsReady> boundsWaiting_;
  std::optional<Rectangle> asked_;
};
