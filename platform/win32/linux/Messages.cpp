#include "Messages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <cerrno>
#include <cstdint>

#include "BusProtocol.h"
#include "Errors.h"

namespace {

// The connection posts go through, opened on first use and opened again after it was
// lost, so that a session bus that comes back is used.
QDBusConnection MessageConnection() {
  const QString name = QStringLiteral("kafran-window-messages");
  QDBusConnection existing(name);
  if (existing.isConnected()) {
    return existing;
  }
  QDBusConnection::disconnectFromBus(name);
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

}  // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const QDBusConnection connection = MessageConnection();
  if (!connection.isConnected()) {
    SetLastError(ENOTCONN);
    return FALSE;
  }
  const auto handle = reinterpret_cast<std::uintptr_t>(window);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kWindowNamePrefix) + QString::number(handle), QLatin1String(kWindowObjectPath),
      QLatin1String(kWindowInterface), QLatin1String(kWindowPostMessageMethod));
  // A window that has gone is not to be started again by the bus.
  call.setAutoStartService(false);
  call << static_cast<uint>(message) << static_cast<qulonglong>(wParam)
       << static_cast<qlonglong>(lParam);
  // A call sent rather than called goes out flagged as wanting no reply, so neither side
  // waits for the other.
  if (!connection.send(call)) {
    SetLastError(ECOMM);
    return FALSE;
  }
  return TRUE;
}
