/*
 * Starts a dbus-daemon child, blocks until it prints its address and puts that address in the
 * environment; the destructor ends the child.
 */
#include "PrivateBus.h"

#include <QByteArray>
#include <cstdlib>
#include <stdexcept>

PrivateBus::PrivateBus() {
  daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // --nofork keeps the daemon the direct child, so that terminate reaches it.
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000)) {
    throw std::runtime_error("dbus-daemon did not start: " + daemon_.errorString().toStdString());
  }
  const QByteArray address = daemon_.readLine().trimmed();
  setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
}

PrivateBus::~PrivateBus() {
  daemon_.terminate();
  daemon_.waitForFinished();
}
