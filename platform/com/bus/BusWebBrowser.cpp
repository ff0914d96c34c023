/*
 * Reads and writes one browser window's properties by D-Bus calls to its connection's unique name,
 * turning error replies and ill-typed values into exceptions that name the window. The frame's
 * four numbers come from one GetAll reply, which is fetched or handed in once and decoded at the
 * first read, while HWND is asked for by itself. Writes and navigation call ForgetValues before
 * they send anything. ReadFrames asks many windows at once, stores each reply in its window and
 * only then reads the frames. The calls of one object share a deadline that starts with the first
 * of them.
 */
#include "BusWebBrowser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "BusConnection.h"
#include "BusProtocol.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "WindowFailure.h"

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The D-Bus type of a value a peer sent, for the error message.
std::string SignatureOf(const QVariant& value) {
  // QtDBus leaves containers and structures it has no plain type for as a QDBusArgument, whose own
  // signature says more than the wrapper's type would.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return value.value<QDBusArgument>().currentSignature().toStdString();
  }
  // A type that has no D-Bus signature gives null here, so its Qt name stands in for the message.
  const char* signature = QDBusMetaType::typeToSignature(value.metaType());
  return signature != nullptr ? signature : value.metaType().name();
}

// The subject names the property and the window: "Left okna przeglądarki nr 2".
[[noreturn]] void RaiseWrongType(const std::string& subject, const QVariant& value) {
  // A signature is the peer's choice and can run to 255 characters, so only its first 20 go into
  // the message.
  throw ERangeError("Wartość właściwości " + subject +
                    " jest niewłaściwego typu: " + SignatureOf(value).substr(0, 20) + ".");
}

// std::in_range compares the mathematical values, whatever the signs of the two types: the
// unsigned 4294967295 is refused for an int instead of turning into -1, and -1 is refused for an
// unsigned target. The cast below therefore never changes the value.
template <class Target, class Source>
Target Fit(Source value, const std::string& subject) {
  if (!std::in_range<Target>(value)) {
    throw ERangeError("Wartość właściwości " + subject +
                      " jest poza zakresem: " + std::to_string(value) + ".");
  }
  return static_cast<Target>(value);
}

// An integer of any of the bus's integer types, as long as it fits the target; a peer
// need not use the very type the protocol names.
template <class Target>
Target IntegerFrom(const QVariant& value, const std::string& property) {
  switch (value.metaType().id()) {
    case QMetaType::UChar:
      return Fit<Target>(value.value<uchar>(), property);
    case QMetaType::Short:
      return Fit<Target>(value.value<short>(), property);
    case QMetaType::UShort:
      return Fit<Target>(value.value<ushort>(), property);
    case QMetaType::Int:
      return Fit<Target>(value.value<int>(), property);
    case QMetaType::UInt:
      return Fit<Target>(value.value<uint>(), property);
    case QMetaType::LongLong:
      return Fit<Target>(value.value<qlonglong>(), property);
    case QMetaType::ULongLong:
      return Fit<Target>(value.value<qulonglong>(), property);
    // Booleans, floating-point numbers and strings end here too: they are refused, not converted.
    default:
      RaiseWrongType(property, value);
  }
}

// The call goes to a unique name, which the bus does not give out again while it runs, so it
// cannot reach another browser that started later.
QDBusMessage BrowserCall(const std::string& uniqueName, const QString& interface,
                         const QString& method) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromStdString(uniqueName), QLatin1String(kBrowserObjectPath), interface, method);
  // A browser that has gone is not to be started again by the bus.
  call.setAutoStartService(false);
  return call;
}

}  // namespace

BusWebBrowser::BusWebBrowser(std::shared_ptr<BusConnection> connection, std::string uniqueName,
                             int index)
    : connection_(std::move(connection)), uniqueName_(std::move(uniqueName)), index_(index) {}

// The first use starts the clock and later calls get only what is left, so a series of reads
// cannot take the full timeout each. Rounding up keeps a started millisecond usable: 0.3 ms left
// gives 1, and 0 means that the deadline has passed, as does a negative rest such as -5, which is
// raised to 0.
int BusWebBrowser::MillisecondsLeft() {
  const auto now = std::chrono::steady_clock::now();
  if (!deadline_) {
    deadline_ = now + std::chrono::milliseconds(BusConnection::kCallTimeoutMilliseconds);
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - now).count();
  return static_cast<int>(std::max<std::int64_t>(left, 0));
}

QDBusMessage BusWebBrowser::Call(const QDBusMessage& call, const std::string& failure) {
  return connection_->Call(call, failure, MillisecondsLeft());
}

std::string BusWebBrowser::Failure(const std::string& what) const {
  return WindowFailure(what, index_);
}

QDBusMessage BusWebBrowser::GetCall(const char* property) const {
  QDBusMessage call = BrowserCall(uniqueName_, kPropertiesInterface, QStringLiteral("Get"));
  call << QLatin1String(kBrowserInterface) << QLatin1String(property);
  return call;
}

QDBusMessage BusWebBrowser::GetAllCall() const {
  QDBusMessage call = BrowserCall(uniqueName_, kPropertiesInterface, QStringLiteral("GetAll"));
  call << QLatin1String(kBrowserInterface);
  return call;
}

// Unwraps the reply to a Get. An error reply is raised first, since its signature would say
// nothing about the property. The signature must then be exactly one variant, which also
// guarantees that there is a first argument to take.
QVariant BusWebBrowser::ValueFrom(const QDBusMessage& reply, const char* property) const {
  if (reply.type() != QDBusMessage::ReplyMessage) {
    BusConnection::RaiseCallError(reply, Failure(std::string(kReadFailure) + property));
  }
  if (reply.signature() != QStringLiteral("v")) {
    throw ERangeError(Failure(std::string("Wartość właściwości ") + property) +
                      " jest niewłaściwego typu: " + reply.signature().left(20).toStdString() +
                      ".");
  }
  return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Drops the decoded values so that the next CachedValue decodes this reply. The reply is not
// checked here: an error in it is raised by the first read of this window, with that property's
// name in the message.
void BusWebBrowser::KeepAllReply(QDBusMessage reply) {
  all_.reset();
  allReply_ = std::move(reply);
}

// The values are kept in all_ only after the reply has passed both checks, so a failed read leaves
// nothing half decoded behind. Once they are there, later reads send no call.
QVariant BusWebBrowser::CachedValue(const char* property) {
  const std::string failure = Failure(std::string(kReadFailure) + property);
  if (!all_) {
    // Taken either way: after a failure the next read asks again.
    const QDBusMessage reply =
        allReply_ ? *std::exchange(allReply_, std::nullopt) : Call(GetAllCall(), failure);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      BusConnection::RaiseCallError(reply, failure);
    }
    if (reply.signature() != QStringLiteral("a{sv}")) {
      throw ERangeError(Failure(std::string("Wartość właściwości ") + property) +
                        " jest niewłaściwego typu: " + reply.signature().left(20).toStdString() +
                        ".");
    }
    all_ = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
  }
  const auto found = all_->constFind(QLatin1String(property));
  if (found == all_->constEnd()) {
    // A property absent from the map is reported as the bus error a Get for it would bring. The
    // map stays, so asking for it again fails without another call.
    BusConnection::RaiseCallError(
        QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                  QString()),
        failure);
  }
  return *found;
}

int BusWebBrowser::IntProperty(const char* property) {
  return IntegerFrom<int>(CachedValue(property), Failure(property));
}

// Asks the bus every time, and neither uses nor changes the values kept from a GetAll.
QVariant BusWebBrowser::GetProperty(const char* property) {
  return ValueFrom(Call(GetCall(property), Failure(std::string(kReadFailure) + property)),
                   property);
}

// All the calls go out over the first window's connection, so the windows must share one. Frames
// are reported in the order of windows, after every reply has been stored; an exception from a
// read or from onFrame ends the loop before the later windows.
void BusWebBrowser::ReadFrames(const std::vector<BusWebBrowser*>& windows,
                               const std::function<void(const BrowserFrame&)>& onFrame) {
  if (windows.empty()) {
    return;
  }
  QList<QDBusMessage> calls;
  calls.reserve(static_cast<qsizetype>(windows.size()));
  int timeout = BusConnection::kCallTimeoutMilliseconds;
  for (BusWebBrowser* window : windows) {
    // One timeout serves the whole batch, so the shortest remaining time counts: windows with 800,
    // 300 and 1000 ms left are all given 300.
    timeout = std::min(timeout, window->MillisecondsLeft());
    calls.append(window->GetAllCall());
  }
  // A window whose deadline has passed fails its first read as a call would.
  const QList<QDBusMessage> replies =
      timeout > 0 ? windows.front()->connection_->CallAll(calls, timeout) : QList<QDBusMessage>();
  // Replies are paired with windows by position. A window without one gets a NoReply error in its
  // place; with nothing stored, its first read would send a GetAll of its own.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto at = static_cast<qsizetype>(i);
    windows[i]->KeepAllReply(
        at < replies.size() ? replies[at]
                            : QDBusMessage::createError(
                                  QStringLiteral("org.freedesktop.DBus.Error.NoReply"), QString()));
  }
  for (BusWebBrowser* window : windows) {
    onFrame(ReadBrowserFrame(*window));
  }
}

void BusWebBrowser::SetProperty(const char* property, const QVariant& value) {
  // Done before the call, so that it holds even when the call raises: the browser may have applied
  // a change whose reply never came.
  ForgetValues();
  QDBusMessage call = BrowserCall(uniqueName_, kPropertiesInterface, QStringLiteral("Set"));
  // Set takes its value as a variant. Without the QDBusVariant around it, an int would go out as a
  // bare "i" and the call would not match the method's signature "ssv".
  call << QLatin1String(kBrowserInterface) << QLatin1String(property)
       << QVariant::fromValue(QDBusVariant(value));
  Call(call, Failure(std::string(kWriteFailure) + property));
}

std::u16string BusWebBrowser::LocationURL() {
  // Alone (as an arrange reads each window it passes over), the address is one Get, which
  // a host answers without asking its browser; with the frame (a refresh), one GetAll
  // that came with the other windows' reads.
  const QVariant value =
      all_ || allReply_ ? CachedValue("LocationURL") : GetProperty("LocationURL");
  // The type is compared exactly, because toString would quietly turn a number or a boolean into
  // text.
  if (value.metaType() != QMetaType::fromType<QString>()) {
    RaiseWrongType(Failure("LocationURL"), value);
  }
  // The bus library refuses strings that are not valid UTF-8 and QtDBus decodes the
  // rest, replacing anything malformed with U+FFFD: the text is well-formed UTF-16 here.
  return value.toString().toStdU16String();
}

int BusWebBrowser::Left() {
  return IntProperty("Left");
}
void BusWebBrowser::SetLeft(int value) {
  SetProperty("Left", value);
}
int BusWebBrowser::Top() {
  return IntProperty("Top");
}
void BusWebBrowser::SetTop(int value) {
  SetProperty("Top", value);
}
int BusWebBrowser::Width() {
  return IntProperty("Width");
}
void BusWebBrowser::SetWidth(int value) {
  SetProperty("Width", value);
}
int BusWebBrowser::Height() {
  return IntProperty("Height");
}
void BusWebBrowser::SetHeight(int value) {
  SetProperty("Height", value);
}

::HWND BusWebBrowser::HWND() {
  // The handle travels as an integer of any width. One that is negative or too wide for a pointer
  // in this process raises ERangeError instead of being cut to another window's handle.
  const QVariant value = GetProperty("HWND");
  return reinterpret_cast<::HWND>(IntegerFrom<std::uintptr_t>(value, Failure("HWND")));
}

void BusWebBrowser::Navigate2(const std::u16string& url) {
  QDBusMessage call =
      BrowserCall(uniqueName_, QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"));
  // Through the code page, so that a lone surrogate goes out as U+FFFD.
  call << QString::fromStdString(WideToAnsi(url));
  ForgetValues();
  Call(call, Failure(kNavigateFailure));
}

void BusWebBrowser::SetAddressBar(bool visible) {
  SetProperty("AddressBar", visible);
}
void BusWebBrowser::SetStatusBar(bool visible) {
  SetProperty("StatusBar", visible);
}
// Unlike the other two bars, this value is an int and goes out as the D-Bus type "i", not as a
// boolean "b".
void BusWebBrowser::SetToolBar(int visible) {
  SetProperty("ToolBar", visible);
}
