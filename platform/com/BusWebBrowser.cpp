/*
 * Turns each read, write or navigation on a browser window into one blocking D-Bus method call to
 * the unique name the proxy holds, and turns the answer back into a C++ value. Reads pass through
 * GetProperty, which checks that the reply is a single variant, and then through a check of the
 * type inside it; integers go on through IntegerFrom and Fit. Writes pass through SetProperty,
 * which wraps the value in a variant. Nothing is remembered between calls, so two reads of the
 * same property ask the browser twice. An answer of the wrong type or range raises ERangeError.
 */
#include "BusWebBrowser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QVariant>
#include <cstdint>
#include <string>
#include <utility>

#include "BusConnection.h"
#include "BusNames.h"
#include "CodePage.h"
#include "Exceptions.h"

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The D-Bus type of a value a peer sent, for the error message.
std::string SignatureOf(const QVariant& value) {
  // QtDBus leaves a value it has no ready C++ type for, such as a struct, packed in a
  // QDBusArgument. The signature must then come from the argument itself, as the metatype names
  // only the wrapper.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return value.value<QDBusArgument>().currentSignature().toStdString();
  }
  // The signature is null for a type QtDBus cannot marshal, and a std::string must not be built
  // from null, hence the fallback to Qt's own type name.
  const char* signature = QDBusMetaType::typeToSignature(value.metaType());
  return signature != nullptr ? signature : value.metaType().name();
}

// Being noreturn, it lets the default branch of IntegerFrom end without a return value.
[[noreturn]] void RaiseWrongType(const char* property, const QVariant& value) {
  throw ERangeError(std::string("Okno przeglądarki podało wartość właściwości ") + property +
                    " niewłaściwego typu: " + SignatureOf(value) + ".");
}

template <class Target, class Source>
Target Fit(Source value, const char* property) {
  // std::in_range compares the true values whatever their signedness. With an int target, the uint
  // 4294967295 is refused instead of turning into -1; with an unsigned target, -1 is refused
  // instead of turning into a huge number.
  if (!std::in_range<Target>(value)) {
    throw ERangeError(std::string("Okno przeglądarki podało wartość właściwości ") + property +
                      " spoza zakresu: " + std::to_string(value) + ".");
  }
  return static_cast<Target>(value);
}

// An integer of any of the bus's integer types, as long as it fits the target; a peer
// need not use the very type the protocol names.
template <class Target>
Target IntegerFrom(const QVariant& value, const char* property) {
  // Booleans, doubles and strings are not converted: they reach the default branch and raise.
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
    default:
      RaiseWrongType(property, value);
  }
}

QDBusMessage BrowserCall(const std::string& uniqueName, const QString& interface,
                         const QString& method) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromStdString(uniqueName), QLatin1String(kBrowserObjectPath), interface, method);
  // A browser that has gone is not to be started again by the bus.
  call.setAutoStartService(false);
  return call;
}

QVariant GetProperty(const BusConnection& connection, const std::string& uniqueName,
                     const char* property) {
  QDBusMessage call = BrowserCall(uniqueName, kPropertiesInterface, QStringLiteral("Get"));
  call << QLatin1String(kBrowserInterface) << QLatin1String(property);
  const QDBusMessage reply = connection.Call(
      call, std::string("Nie można odczytać właściwości ") + property + " okna przeglądarki");
  // This must come before constFirst below, which needs a non-empty argument list. The signature
  // "v" guarantees exactly one argument, a variant; the type inside it is left for the caller to
  // check.
  if (reply.signature() != QStringLiteral("v")) {
    throw ERangeError(std::string("Okno przeglądarki podało wartość właściwości ") + property +
                      " niewłaściwego typu: " + reply.signature().toStdString() + ".");
  }
  return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

int GetIntProperty(const BusConnection& connection, const std::string& uniqueName,
                   const char* property) {
  return IntegerFrom<int>(GetProperty(connection, uniqueName, property), property);
}

void SetProperty(const BusConnection& connection, const std::string& uniqueName,
                 const char* property, const QVariant& value) {
  QDBusMessage call = BrowserCall(uniqueName, kPropertiesInterface, QStringLiteral("Set"));
  // Set takes the signature "ssv". Without the QDBusVariant wrapper an int would travel as a plain
  // "i" and the message would no longer match.
  call << QLatin1String(kBrowserInterface) << QLatin1String(property)
       << QVariant::fromValue(QDBusVariant(value));
  // The reply carries nothing to keep, but waiting for it makes a refused write raise here, in the
  // setter.
  connection.Call(call,
                  std::string("Nie można ustawić właściwości ") + property + " okna przeglądarki");
}

}  // namespace

BusWebBrowser::BusWebBrowser(std::shared_ptr<BusConnection> connection, std::string uniqueName)
    : connection_(std::move(connection)), uniqueName_(std::move(uniqueName)) {}

std::u16string BusWebBrowser::LocationURL() {
  const QVariant value = GetProperty(*connection_, uniqueName_, "LocationURL");
  // The type is compared exactly because toString would also convert other types: an integer 5
  // would pass as the address "5".
  if (value.metaType() != QMetaType::fromType<QString>()) {
    RaiseWrongType("LocationURL", value);
  }
  // The bus library refuses strings that are not valid UTF-8 and QtDBus decodes the
  // rest, replacing anything malformed with U+FFFD: the text is well-formed UTF-16 here.
  return value.toString().toStdU16String();
}

int BusWebBrowser::Left() {
  return GetIntProperty(*connection_, uniqueName_, "Left");
}
void BusWebBrowser::SetLeft(int value) {
  SetProperty(*connection_, uniqueName_, "Left", value);
}
int BusWebBrowser::Top() {
  return GetIntProperty(*connection_, uniqueName_, "Top");
}
void BusWebBrowser::SetTop(int value) {
  SetProperty(*connection_, uniqueName_, "Top", value);
}
int BusWebBrowser::Width() {
  return GetIntProperty(*connection_, uniqueName_, "Width");
}
void BusWebBrowser::SetWidth(int value) {
  SetProperty(*connection_, uniqueName_, "Width", value);
}
int BusWebBrowser::Height() {
  return GetIntProperty(*connection_, uniqueName_, "Height");
}
void BusWebBrowser::SetHeight(int value) {
  SetProperty(*connection_, uniqueName_, "Height", value);
}

::HWND BusWebBrowser::HWND() {
  const QVariant value = GetProperty(*connection_, uniqueName_, "HWND");
  // Read as an unsigned integer as wide as a pointer, so a negative handle raises and a zero
  // becomes a null handle.
  return reinterpret_cast<::HWND>(IntegerFrom<std::uintptr_t>(value, "HWND"));
}

void BusWebBrowser::Navigate2(const std::u16string& url) {
  QDBusMessage call =
      BrowserCall(uniqueName_, QLatin1String(kBrowserInterface), QStringLiteral("Navigate2"));
  // Through the code page, so that a lone surrogate goes out as U+FFFD.
  call << QString::fromStdString(WideToAnsi(url));
  // The address goes as a plain string argument, not in a variant, since this is a method and not
  // a property write.
  connection_->Call(call, "Nie można wysłać okna przeglądarki pod nowy adres");
}

void BusWebBrowser::SetAddressBar(bool visible) {
  SetProperty(*connection_, uniqueName_, "AddressBar", visible);
}
void BusWebBrowser::SetStatusBar(bool visible) {
  SetProperty(*connection_, uniqueName_, "StatusBar", visible);
}
void BusWebBrowser::SetToolBar(int visible) {
  // The parameter's type decides the type on the wire: the int here is sent as "i", while the bool
  // of SetAddressBar and SetStatusBar is sent as "b".
  SetProperty(*connection_, uniqueName_, "ToolBar", visible);
}
