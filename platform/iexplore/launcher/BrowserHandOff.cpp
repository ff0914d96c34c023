#include "BrowserHandOff.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QList>
#include <QStringList>
#include <cstdio>

#include "BusProtocol.h"

namespace {

// A host answers LastFocused from what it holds; one that takes longer is not asked.
constexpr int kLastFocusedTimeoutMilliseconds = 2000;

// The running host whose browser had the focus last, or nothing, among the names on the
// bus.
QString ChooseHost(const QDBusConnection& bus, const QStringList& names) {
  QStringList hosts;
  for (const QString& name : names) {
    if (name.startsWith(QLatin1String(kHostNamePrefix))) {
      hosts.append(name);
    }
  }
  hosts.sort();
  // Asked all at once, then awaited.
  QList<QDBusPendingCall> answers;
  for (const QString& host : std::as_const(hosts)) {
    const QDBusMessage call = QDBusMessage::createMethodCall(host, QLatin1String(kHostObjectPath),
                                                             QLatin1String(kHostInterface),
                                                             QLatin1String(kHostLastFocusedMethod));
    answers.append(bus.asyncCall(call, kLastFocusedTimeoutMilliseconds));
  }
  QString chosen;
  qulonglong latest = 0;
  for (qsizetype i = 0; i < hosts.size(); ++i) {
    QDBusPendingReply<qulonglong> answer = answers.at(i);
    answer.waitForFinished();
    if (answer.isValid() && (chosen.isEmpty() || answer.value() > latest)) {
      chosen = hosts.at(i);
      latest = answer.value();
    }
  }
  return chosen;
}

// Asks the peer's OpenWindow for the address and waits for its answer; the exit status.
int OpenWindowThrough(const QDBusConnection& bus, const QString& peer, const char* path,
                      const char* interface, const char* method, int timeoutMilliseconds,
                      const QString& address) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      peer, QLatin1String(path), QLatin1String(interface), QLatin1String(method));
  call << address;
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
  if (reply.type() == QDBusMessage::ReplyMessage) {
    return 0;
  }
  std::fprintf(stderr, "iexplore: %s did not open %s: %s: %s\n", qPrintable(peer),
               qPrintable(address), qPrintable(reply.errorName()),
               qPrintable(reply.errorMessage()));
  return 1;
}

}  // namespace

std::optional<int> HandToRunningBrowser(const QString& address) {
  // A connection of its own, gone before the stand-in's application uses the bus.
  const QString name = QStringLiteral("iexplore-hand-off");
  std::optional<int> status;
  {
    const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (bus.isConnected()) {
      // One look at the bus serves both the hosts and the bridge.
      const QStringList names = bus.interface()->registeredServiceNames().value();
      if (const QString host = ChooseHost(bus, names); !host.isEmpty()) {
        status =
            OpenWindowThrough(bus, host, kHostObjectPath, kHostInterface, kHostOpenWindowMethod,
                              kHostOpenWindowTimeoutMilliseconds, address);
      } else if (names.contains(QLatin1String(kBridgeName))) {
        status = OpenWindowThrough(bus, QLatin1String(kBridgeName), kBridgeObjectPath,
                                   kBridgeInterface, kBridgeOpenWindowMethod,
                                   kBridgeOpenWindowTimeoutMilliseconds, address);
      }
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return status;
}
