/*
 * Picks one browser host on the session bus and makes a blocking call asking it to open the
 * address. The choice comes from querying every host name found, and the outcome becomes an
 * optional exit status. Both steps share one private connection, closed before returning.
 */
#include "HostHandOff.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "BusProtocol.h"

namespace {

// A host answers LastFocused from what it holds; one that takes longer is not asked.
constexpr int kLastFocusedTimeoutMilliseconds = 2000;

// The running host whose browser had the focus last, or nothing.
QString ChooseHost(const QDBusConnection& bus) {
  QStringList hosts;
  // A failed listing yields an empty list, which ends as no host chosen.
  for (const QString& name : bus.interface()->registeredServiceNames().value()) {
    if (name.startsWith(QLatin1String(kHostNamePrefix))) {
      hosts.append(name);
    }
  }
  // A fixed order makes ties independent of the order in which the bus lists names.
  hosts.sort();
  // Asked all at once, then awaited.
  QList<QDBusPendingCall> answers;
  for (const QString& host : std::as_const(hosts)) {
    const QDBusMessage call = QDBusMessage::createMethodCall(host, QLatin1String(kHostObjectPath),
                                                             QLatin1String(kHostInterface),
                                                             QLatin1String(kHostLastFocusedMethod));
    // Answers keep the order of hosts, so one index serves both lists. The timeouts overlap: three
    // silent hosts cost about two seconds, not six.
    answers.append(bus.asyncCall(call, kLastFocusedTimeoutMilliseconds));
  }
  QString chosen;
  qulonglong latest = 0;
  for (qsizetype i = 0; i < hosts.size(); ++i) {
    QDBusPendingReply<qulonglong> answer = answers.at(i);
    answer.waitForFinished();
    // The empty check lets a host answering 0 be chosen. With answers 5, 9, 9 the second host
    // replaces the first, and the third stays out because 9 is not greater than 9.
    if (answer.isValid() && (chosen.isEmpty() || answer.value() > latest)) {
      chosen = hosts.at(i);
      latest = answer.value();
    }
  }
  return chosen;
}

}  // namespace

std::optional<int> HandToBrowserHost(const QString& address) {
  // A connection of its own, gone before the stand-in's application uses the bus.
  const QString name = QStringLiteral("iexplore-host-hand-off");
  std::optional<int> status;
  {
    const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    const QString host = bus.isConnected() ? ChooseHost(bus) : QString();
    if (!host.isEmpty()) {
      QDBusMessage call = QDBusMessage::createMethodCall(host, QLatin1String(kHostObjectPath),
                                                         QLatin1String(kHostInterface),
                                                         QLatin1String(kHostOpenWindowMethod));
      call << address;
      const QDBusMessage reply = bus.call(call, QDBus::Block, kHostOpenWindowTimeoutMilliseconds);
      // Once a host was asked, failure is 1 and not an empty status, even if the call timed out.
      status = reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
      if (*status != 0) {
        std::fprintf(stderr, "iexplore: %s did not open %s: %s: %s\n", qPrintable(host),
                     qPrintable(address), qPrintable(reply.errorName()),
                     qPrintable(reply.errorMessage()));
      }
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return status;
}
