#include "BusConnection.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingCall>
#include <atomic>

#include "Exceptions.h"

namespace {

// The bus's texts usually end in a full stop and sometimes not; the message is one
// sentence either way.
std::string EndSentence(std::string text) {
  if (text.empty() || (text.back() != '.' && text.back() != '!' && text.back() != '?')) {
    text += '.';
  }
  return text;
}

// The failure followed by what the bus said, leaving out what it did not say.
std::string Describe(const std::string& failure, const QString& errorName,
                     const QString& errorText) {
  std::string text = failure;
  for (const QString& part : {errorName, errorText}) {
    if (!part.isEmpty()) {
      text += ": " + part.toStdString();
    }
  }
  return EndSentence(std::move(text));
}

}  // namespace

std::shared_ptr<BusConnection> BusConnection::OpenSessionBus() {
  // Every collection gets a connection of its own, so that a bus that was missing when
  // one was created is tried again for the next.
  static std::atomic<int> opened = 0;
  const QString name = QStringLiteral("kafran-shell-windows-%1").arg(++opened);
  const QDBusConnection connection =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  if (!connection.isConnected()) {
    const QDBusError error = connection.lastError();
    QDBusConnection::disconnectFromBus(name);
    throw EOleSysError(
        Describe("Nie można połączyć się z magistralą sesji", error.name(), error.message()),
        kBusFailure);
  }
  return std::shared_ptr<BusConnection>(new BusConnection(name));
}

BusConnection::BusConnection(QString name) : name_(std::move(name)) {}

BusConnection::~BusConnection() {
  QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage BusConnection::Call(const QDBusMessage& call, const std::string& failure) const {
  const QDBusMessage reply =
      QDBusConnection(name_).call(call, QDBus::Block, kCallTimeoutMilliseconds);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    RaiseCallError(reply, failure);
  }
  return reply;
}

QList<QDBusMessage> BusConnection::CallAll(const QList<QDBusMessage>& calls) const {
  const QDBusConnection connection(name_);
  QList<QDBusPendingCall> pending;
  pending.reserve(calls.size());
  for (const QDBusMessage& call : calls) {
    pending.append(connection.asyncCall(call, kCallTimeoutMilliseconds));
  }
  QList<QDBusMessage> replies;
  replies.reserve(calls.size());
  for (QDBusPendingCall& call : pending) {
    call.waitForFinished();
    replies.append(call.reply());
  }
  return replies;
}

void BusConnection::RaiseCallError(const QDBusMessage& reply, const std::string& failure) {
  throw EOleSysError(Describe(failure, reply.errorName(), reply.errorMessage()), kBusFailure);
}
