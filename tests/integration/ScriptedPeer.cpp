/*
 * Answers bus calls to the browser object from a table of replies. The test thread fills the table
 * through ScriptedPeer while ScriptedObject reads it on the peer's thread, so a mutex guards the
 * table and the call count is atomic. handleMessage takes writes into the table, answers a single
 * property itself and leaves GetAll to AnswerAll.
 */
#include "ScriptedPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include "BusProtocol.h"

// The object the peer exports, run on the peer's thread.
class ScriptedObject : public QDBusVirtualObject {
 public:
  // kind decides which fields count: value for Value, the name and text for Error, none of them
  // for Nothing. The delay applies to all three.
  struct Reply {
    enum class Kind { Value, Error, Nothing } kind = Kind::Value;
    QVariant value;
    QString errorName;
    QString errorText;
    unsigned long delayMilliseconds = 0;
  };

  // Replaces the whole earlier reply, its delay and error included: after Left is scripted as 7
  // with 2000 ms, a Set to 8 makes later reads give 8 at once. Takes the lock itself, so it must
  // not be called with mutex_ held.
  void Script(const QString& property, Reply reply) {
    const std::lock_guard lock(mutex_);
    replies_[property] = std::move(reply);
  }

  int Calls() const { return calls_; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    ++calls_;
    // A write or a navigation is taken and shows in later reads, as a browser's would.
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
        message.member() == QStringLiteral("Set")) {
      // Set carries the interface, the property and the value. The value is taken out of its
      // QDBusVariant because the answer to Get wraps it again.
      Script(message.arguments().value(1).toString(),
             {Reply::Kind::Value,
              message.arguments().value(2).value<QDBusVariant>().variant(),
              {},
              {}});
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() == QLatin1String(kBrowserInterface) &&
        message.member() == QStringLiteral("Navigate2")) {
      Script(QStringLiteral("LocationURL"),
             {Reply::Kind::Value, message.arguments().value(0), {}, {}});
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties")) {
      return false;
    }
    if (message.member() == QStringLiteral("GetAll")) {
      AnswerAll(message, connection);
      return true;
    }
    if (message.member() != QStringLiteral("Get")) {
      return false;
    }
    const QString property = message.arguments().value(1).toString();
    Reply reply;
    {
      // The reply is copied under the lock and the delay slept without it; otherwise the test
      // thread would block in Answer for as long.
      const std::lock_guard lock(mutex_);
      const auto found = replies_.find(property);
      if (found == replies_.end()) {
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), property));
        return true;
      }
      reply = found->second;
    }
    QThread::msleep(reply.delayMilliseconds);
    switch (reply.kind) {
      case Reply::Kind::Value:
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(reply.value))));
        break;
      case Reply::Kind::Error:
        connection.send(message.createErrorReply(reply.errorName, reply.errorText));
        break;
      // Nothing is sent, yet the message counts as handled, so QtDBus sends no error either and
      // the caller waits until its own timeout.
      case Reply::Kind::Nothing:
        break;
    }
    return true;
  }

  QString introspect(const QString& /*path*/) const override { return QString(); }

 private:
  // All scripted values at once, as one browser answers them: the reply waits for the
  // slowest, and a property scripted to fail or to stay silent does so for the whole.
  void AnswerAll(const QDBusMessage& message, const QDBusConnection& connection) {
    // A copy, so that the delay is slept without the lock; failure points into it.
    std::map<QString, Reply> replies;
    {
      const std::lock_guard lock(mutex_);
      replies = replies_;
    }
    QVariantMap values;
    unsigned long delay = 0;
    const Reply* failure = nullptr;
    for (const auto& [property, reply] : replies) {
      // The longest delay, not the sum: three properties at 2000 ms cost 2000 ms together.
      delay = std::max(delay, reply.delayMilliseconds);
      if (reply.kind == Reply::Kind::Value) {
        values.insert(property, reply.value);
      } else if (failure == nullptr || reply.kind == Reply::Kind::Nothing) {
        // The first error in property name order stands, but silence overrides it: with an error
        // on Left and silence on Top, nothing is answered.
        failure = &reply;
      }
    }
    QThread::msleep(delay);
    if (failure == nullptr) {
      connection.send(message.createReply(values));
    } else if (failure->kind == Reply::Kind::Error) {
      connection.send(message.createErrorReply(failure->errorName, failure->errorText));
    }
  }

  std::mutex mutex_;
  std::map<QString, Reply> replies_;
  std::atomic<int> calls_ = 0;
};

ScriptedPeer::ScriptedPeer() : object_(std::make_unique<ScriptedObject>()) {
  // Connection names are shared by the whole process, and connecting under one in use would give
  // the existing connection, so each peer takes a new number.
  static std::atomic<int> peers = 0;
  connectionName_ = QStringLiteral("scripted-peer-%1").arg(++peers);
  thread_.start();
  object_->moveToThread(&thread_);
  // Connected from the peer's own thread: a connection opened on the main thread would
  // hold incoming calls until the main thread's event loop runs, which it never does
  // while the test waits for a reply.
  bool registered = false;
  // The call needs the event loop of the started thread, and the object already moved there.
  // Blocking until it is done keeps the reference to registered valid.
  QMetaObject::invokeMethod(
      object_.get(),
      [this, &registered] {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
        registered =
            connection.registerVirtualObject(QLatin1String(kBrowserObjectPath), object_.get());
      },
      Qt::BlockingQueuedConnection);
  if (!registered) {
    throw std::runtime_error("the scripted peer could not join the bus");
  }
}

// Leaves the bus first, so that no new calls arrive. quit takes effect only after a running
// handler, with its delay, has returned; wait then makes sure that object_ is no longer in use
// when it is destroyed.
ScriptedPeer::~ScriptedPeer() {
  QDBusConnection::disconnectFromBus(connectionName_);
  thread_.quit();
  thread_.wait();
}

QString ScriptedPeer::UniqueName() const {
  // Looks up the open connection by its name and opens no new one.
  return QDBusConnection(connectionName_).baseService();
}

bool ScriptedPeer::Own(const QString& name) {
  return QDBusConnection(connectionName_).registerService(name);
}

void ScriptedPeer::Answer(const QString& property, const QVariant& value) {
  object_->Script(property, {ScriptedObject::Reply::Kind::Value, value, {}, {}});
}

void ScriptedPeer::AnswerLate(const QString& property, const QVariant& value,
                              unsigned long delayMilliseconds) {
  object_->Script(property, {ScriptedObject::Reply::Kind::Value, value, {}, {}, delayMilliseconds});
}

void ScriptedPeer::AnswerError(const QString& property, const QString& errorName,
                               const QString& text) {
  object_->Script(property, {ScriptedObject::Reply::Kind::Error, {}, errorName, text});
}

int ScriptedPeer::Calls() const {
  return object_->Calls();
}

void ScriptedPeer::AnswerNothing(const QString& property) {
  object_->Script(property, {ScriptedObject::Reply::Kind::Nothing, {}, {}, {}});
}
