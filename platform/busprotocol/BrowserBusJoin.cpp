#include "BrowserBusJoin.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QRandomGenerator>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "BusProtocol.h"

namespace {

// The keys of this process's windows, by serial, and every key given so far.
struct WindowKeys {
  std::mutex mutex;
  std::unordered_map<quint32, quint32> bySerial;
  std::unordered_set<quint32> given;
};

WindowKeys& Keys() {
  static WindowKeys keys;
  return keys;
}

// Under the lock.
quint32 NewKey(WindowKeys& keys) {
  quint32 key = 0;
  do {
    key = QRandomGenerator::system()->generate();
  } while (!keys.given.insert(key).second);
  return key;
}

quint32 KeyOf(quint32 serial) {
  WindowKeys& keys = Keys();
  const std::lock_guard<std::mutex> lock(keys.mutex);
  const auto [found, added] = keys.bySerial.try_emplace(serial, 0);
  if (added) {
    found->second = NewKey(keys);
  }
  return found->second;
}

void DrawAnotherKey(quint32 serial) {
  WindowKeys& keys = Keys();
  const std::lock_guard<std::mutex> lock(keys.mutex);
  keys.bySerial[serial] = NewKey(keys);
}

// Owning names ends where asking fails: a name is never waited for in a queue.
constexpr quint32 kDoNotQueue = 4;
constexpr quint32 kPrimaryOwner = 1;
constexpr quint32 kAlreadyOwner = 4;

QDBusMessage BusCall(const char* member, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QLatin1String(member));
  call.setArguments(arguments);
  return call;
}

// Sends the call and hands its reply over: at once when waiting, else as it comes, and
// then only while the context lives.
void Ask(const QDBusConnection& connection, QObject* context, bool waiting,
         const QDBusMessage& call, std::function<void(const QDBusMessage& reply)> answered) {
  if (waiting) {
    answered(connection.call(call));
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     answered(finished->reply());
                   });
}

QString Failure(const QDBusMessage& reply) {
  if (!reply.errorMessage().isEmpty()) {
    return reply.errorMessage();
  }
  return reply.errorName().isEmpty() ? QStringLiteral("the bus did not answer") : reply.errorName();
}

}  // namespace

qlonglong BrowserWindowHandle(quint32 serial) {
  const auto pid = static_cast<qulonglong>(QCoreApplication::applicationPid());
  return static_cast<qlonglong>((pid << 32) | KeyOf(serial));
}

BrowserBusJoin::BrowserBusJoin(QDBusVirtualObject* object, QString connectionName, quint32 serial,
                               QString browserNameStart)
    : object_(object),
      connectionName_(std::move(connectionName)),
      serial_(serial),
      browserNameStart_(std::move(browserNameStart)) {}

QString BrowserBusJoin::WindowName() const {
  return QLatin1String(kWindowNamePrefix) + QString::number(Handle());
}

QString BrowserBusJoin::BrowserName() const {
  return QStringLiteral("%1key%2")
      .arg(browserNameStart_)
      .arg(KeyOf(serial_), 8, 16, QLatin1Char('0'));
}

bool BrowserBusJoin::Connect(QDBusConnection* connection, QString* error) const {
  *connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
  if (!connection->isConnected()) {
    *error = connection->lastError().message();
    return false;
  }
  if (!connection->registerVirtualObject(QLatin1String(kBrowserObjectPath), object_)) {
    *error = QStringLiteral("cannot export the window");
    return false;
  }
  return true;
}

void BrowserBusJoin::TakeNames(const QDBusConnection& connection, bool waiting,
                               const Joined& joined) const {
  TakeWithKey(connection, waiting, 1, joined);
}

bool BrowserBusJoin::JoinNow(QDBusConnection* connection, QString* error) const {
  if (!Connect(connection, error)) {
    return false;
  }
  bool joined = false;
  TakeNames(*connection, true, [&](const QString& why) {
    joined = why.isEmpty();
    *error = why;
  });
  return joined;
}

void BrowserBusJoin::TakeWithKey(const QDBusConnection& connection, bool waiting, int keys,
                                 const Joined& joined) const {
  if (keys > kMostKeys) {
    joined(QStringLiteral("the names of %1 keys were all taken").arg(kMostKeys));
    return;
  }
  const BrowserBusJoin self = *this;
  const QString windowName = WindowName();
  Ask(connection, object_, waiting, BusCall("RequestName", {windowName, kDoNotQueue}),
      [self, connection, waiting, keys, joined, windowName](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
          joined(QStringLiteral("cannot own %1: %2").arg(windowName, Failure(reply)));
          return;
        }
        const quint32 owned = reply.arguments().value(0).toUInt();
        if (owned != kPrimaryOwner && owned != kAlreadyOwner) {
          self.TakeAnotherKey(connection, waiting, keys, windowName, joined);
          return;
        }
        const QString browserName = self.BrowserName();
        Ask(connection, self.object_, waiting, BusCall("RequestName", {browserName, kDoNotQueue}),
            [self, connection, waiting, keys, joined, windowName,
             browserName](const QDBusMessage& reply) {
              if (reply.type() != QDBusMessage::ReplyMessage) {
                joined(QStringLiteral("cannot own %1: %2").arg(browserName, Failure(reply)));
                return;
              }
              const quint32 owned = reply.arguments().value(0).toUInt();
              if (owned == kPrimaryOwner || owned == kAlreadyOwner) {
                joined(QString());
                return;
              }
              // The window name goes with the key it was made of.
              connection.send(BusCall("ReleaseName", {windowName}));
              self.TakeAnotherKey(connection, waiting, keys, browserName, joined);
            });
      });
}

void BrowserBusJoin::TakeAnotherKey(const QDBusConnection& connection, bool waiting, int keys,
                                    const QString& taken, const Joined& joined) const {
  const BrowserBusJoin self = *this;
  Ask(connection, object_, waiting, BusCall("GetConnectionUnixProcessID", {taken}),
      [self, connection, waiting, keys, taken, joined](const QDBusMessage& reply) {
        const QString holder =
            reply.type() == QDBusMessage::ReplyMessage
                ? QStringLiteral("process %1").arg(reply.arguments().value(0).toUInt())
                : QStringLiteral("a process that has left since");
        DrawAnotherKey(self.serial_);
        std::fprintf(stderr,
                     "%s: the bus name %s was taken by %s before this window could own it; "
                     "the window takes the names of a new key, %s\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(taken),
                     qPrintable(holder), qPrintable(self.BrowserName()));
        self.TakeWithKey(connection, waiting, keys + 1, joined);
      });
}
