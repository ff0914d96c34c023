#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <memory>
#include <string>

#include "ComObj.h"

// A private connection to the session bus, shared by the collection and the proxies it
// hands out and closed with the last of them. It belongs to this folder's sources only:
// it speaks QtDBus, which the system's own code never sees.
class BusConnection {
 public:
  // How long a call waits for its reply before it fails: long enough for a busy
  // browser, short enough that a hung one does not freeze the caller for long.
  static constexpr int kCallTimeoutMilliseconds = 5000;

  // Connects to the session bus. Raises EOleSysError with the bus's own reason when
  // there is no session bus to connect to.
  static std::shared_ptr<BusConnection> OpenSessionBus();

  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // Sends the call and waits for its reply, at most the timeout (none left fails at
  // once, as a call with no reply would). An error reply, a timeout or a lost connection
  // raises EOleSysError: the failure (a Polish sentence without its full stop) and why,
  // the bus's own errors in Polish words and a peer's own by its text, shortened.
  QDBusMessage Call(const QDBusMessage& call, const std::string& failure,
                    int timeoutMilliseconds = kCallTimeoutMilliseconds) const;

  // Sends every call before waiting for any reply, so that many calls cost one round
  // trip instead of one each. The replies come in the order of the calls, error
  // replies among them.
  QList<QDBusMessage> CallAll(const QList<QDBusMessage>& calls,
                              int timeoutMilliseconds = kCallTimeoutMilliseconds) const;

  // Raises EOleSysError for an error reply, as Call does.
  [[noreturn]] static void RaiseCallError(const QDBusMessage& reply, const std::string& failure);

 private:
  explicit BusConnection(QString name);

  // QtDBus knows the connection by this name.
  QString name_;
};
