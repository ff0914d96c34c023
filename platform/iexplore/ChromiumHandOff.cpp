/*
 * Makes one blocking call to the bridge over a private bus connection and turns the outcome into
 * an optional exit status.
 */
#include "ChromiumHandOff.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cstdio>

#include "BusProtocol.h"

std::optional<int> HandToChromiumBridge(const QString& address) {
  // A connection of its own, gone before the stand-in's application uses the bus.
  const QString name = QStringLiteral("iexplore-chromium-hand-off");
  std::optional<int> status;
  {
    const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // interface() is null without a connection, so isConnected() has to be tested first.
    if (bus.isConnected() && bus.interface()->isServiceRegistered(QLatin1String(kBridgeName))) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QLatin1String(kBridgeName), QLatin1String(kBridgeObjectPath),
          QLatin1String(kBridgeInterface), QLatin1String(kBridgeOpenWindowMethod));
      call << address;
      const QDBusMessage reply = bus.call(call, QDBus::Block, kBridgeOpenWindowTimeoutMilliseconds);
      // An error or a timeout gives 1 rather than nothing, so a request already sent is not
      // followed by a second window.
      status = reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
      if (*status != 0) {
        std::fprintf(stderr, "iexplore: Chromium did not open %s: %s: %s\n", qPrintable(address),
                     qPrintable(reply.errorName()), qPrintable(reply.errorMessage()));
      }
    }
  }
  // The block above has released its connection object by now, so closing the name leaves none in
  // use.
  QDBusConnection::disconnectFromBus(name);
  return status;
}
