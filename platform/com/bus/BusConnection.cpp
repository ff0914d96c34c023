#include "BusConnection.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingCall>
#include <atomic>

#include "BusProtocol.h"
#include "Exceptions.h"
#include "WindowFailure.h"

namespace {

// Text that comes from outside (a peer's error text) is cut to this many characters
// before anything is done with it: a peer could send megabytes.
constexpr qsizetype kLongestOutsideText = 200;

// The reasons that the bus itself gives, in the words a user reads.
struct KnownError {
  const char* name;
  const char* reason;
};
constexpr KnownError kKnownErrors[] = {
    {"org.freedesktop.DBus.Error.NoReply", kWindowNotAnswering},
    {"org.freedesktop.DBus.Error.Timeout", kWindowNotAnswering},
    {"org.freedesktop.DBus.Error.TimedOut", kWindowNotAnswering},
    {"org.freedesktop.DBus.Error.ServiceUnknown", kWindowGone},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", kWindowGone},
    // A window whose browser no longer knows it says so itself (BusProtocol.h).
    {kBrowserErrorGone, kWindowGone},
    {"org.freedesktop.DBus.Error.Disconnected", "połączenie z magistralą sesji zostało zerwane"},
    {"org.freedesktop.DBus.Error.NoServer", "magistrala sesji nie działa"},
    {"org.freedesktop.DBus.Error.FileNotFound", "magistrala sesji nie działa"},
    {"org.freedesktop.DBus.Error.NoNetwork", "magistrala sesji nie działa"},
    {"org.freedesktop.DBus.Error.BadAddress", "adres magistrali sesji jest niepoprawny"},
    {"org.freedesktop.DBus.Error.UnknownMethod", "okno nie zna tego wywołania"},
    {"org.freedesktop.DBus.Error.UnknownObject", "okno nie zna tego wywołania"},
    {"org.freedesktop.DBus.Error.UnknownInterface", "okno nie zna tego wywołania"},
    {"org.freedesktop.DBus.Error.UnknownProperty", "okno nie ma tej właściwości"},
    {"org.freedesktop.DBus.Error.PropertyReadOnly", "okno nie pozwala zmienić tej właściwości"},
    {"org.freedesktop.DBus.Error.InvalidArgs", "okno nie przyjęło wartości"},
    {"org.freedesktop.DBus.Error.InvalidSignature", "okno nie przyjęło wartości"},
    {"org.freedesktop.DBus.Error.AccessDenied", "brak uprawnień"},
    {"org.freedesktop.DBus.Error.NoMemory", "brak pamięci"},
    {"org.freedesktop.DBus.Error.LimitsExceeded", "przekroczono limit magistrali sesji"},
};

// At most kLongestOutsideText characters of the text, on one line, never splitting a
// character, with an ellipsis where it was cut.
std::string Shortened(const QString& text) {
  QString kept = text.left(kLongestOutsideText);
  if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
    kept.chop(1);
  }
  for (QChar& character : kept) {
    if (character.category() == QChar::Other_Control) {
      character = QLatin1Char(' ');
    }
  }
  std::string shortened = kept.trimmed().toStdString();
  if (kept.size() < text.size()) {
    shortened += "…";
  }
  return shortened;
}

// Why a call failed: the bus's own errors in Polish, a peer's own error by its text (or
// its name when it gave none), shortened.
std::string Reason(const QString& errorName, const QString& errorText) {
  for (const KnownError& known : kKnownErrors) {
    if (errorName == QLatin1String(known.name)) {
      return known.reason;
    }
  }
  std::string reason = Shortened(errorText.isEmpty() ? errorName : errorText);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "nieznany błąd" : reason;
}

// The failure and why, as one sentence.
std::string Describe(const std::string& failure, const QString& errorName,
                     const QString& errorText) {
  return failure + ": " + Reason(errorName, errorText) + ".";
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
    // The address tells a user which bus was tried; the browsers must be on the same.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const std::string failure = address.isEmpty() ? "Nie można połączyć się z magistralą sesji"
                                                  : "Nie można połączyć się z magistralą sesji „" +
                                                        Shortened(address) + "”";
    throw EOleSysError(Describe(failure, error.name(), error.message()), E_FAIL);
  }
  return std::shared_ptr<BusConnection>(new BusConnection(name));
}

BusConnection::BusConnection(QString name) : name_(std::move(name)) {}

BusConnection::~BusConnection() {
  QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage BusConnection::Call(const QDBusMessage& call, const std::string& failure,
                                 int timeoutMilliseconds) const {
  if (timeoutMilliseconds <= 0) {
    RaiseCallError(
        QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoReply"), QString()),
        failure);
  }
  const QDBusMessage reply = QDBusConnection(name_).call(call, QDBus::Block, timeoutMilliseconds);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    RaiseCallError(reply, failure);
  }
  return reply;
}

QList<QDBusMessage> BusConnection::CallAll(const QList<QDBusMessage>& calls,
                                           int timeoutMilliseconds) const {
  const QDBusConnection connection(name_);
  QList<QDBusPendingCall> pending;
  pending.reserve(calls.size());
  for (const QDBusMessage& call : calls) {
    pending.append(connection.asyncCall(call, timeoutMilliseconds));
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
  throw EOleSysError(Describe(failure, reply.errorName(), reply.errorMessage()), E_FAIL);
}
