#include "MessageWindow.h"

#include <QDBusMessage>
#include <QVariant>

#include "BusProtocol.h"

void PrintTo(const PostedMessage& posted, std::ostream* out) {
  *out << "{message 0x" << std::hex << posted.message << ", wParam 0x" << posted.wParam << std::dec
       << ", lParam " << posted.lParam << "}";
}

MessageWindow::MessageWindow(std::uintptr_t handle)
    : handle_(handle), connectionName_(QStringLiteral("message-window-%1").arg(handle)) {
  // By the address rather than as "the session bus", whose address the bus library may
  // have read before the test's own bus was there: a post sent elsewhere then goes
  // unseen instead of being met on the same wrong bus.
  QDBusConnection connection = QDBusConnection::connectToBus(
      QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), connectionName_);
  listening_ =
      connection.isConnected() &&
      connection.registerVirtualObject(QLatin1String(kWindowObjectPath), this) &&
      connection.registerService(QLatin1String(kWindowNamePrefix) + QString::number(handle_));
}

MessageWindow::~MessageWindow() {
  QDBusConnection::disconnectFromBus(connectionName_);
}

HWND MessageWindow::Handle() const {
  return reinterpret_cast<HWND>(handle_);
}

std::vector<PostedMessage> MessageWindow::Received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

QString MessageWindow::introspect(const QString&) const {
  return QLatin1String(kWindowInterfaceXml);
}

bool MessageWindow::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  const QVariantList arguments = message.arguments();
  if (message.interface() != QLatin1String(kWindowInterface) ||
      message.member() != QLatin1String(kWindowPostMessageMethod) ||
      message.signature() != QStringLiteral("utx")) {
    return false;
  }
  const std::lock_guard lock(mutex_);
  received_.push_back({arguments[0].toUInt(), arguments[1].toULongLong(),
                       static_cast<LPARAM>(arguments[2].toLongLong())});
  return true;
}
