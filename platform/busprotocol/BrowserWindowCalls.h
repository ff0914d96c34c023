#pragma once

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <limits>
#include <optional>

#include "BrowserWindowValues.h"
#include "BusProtocol.h"
#include "BusValues.h"

// How the processes that serve browser windows without QtDBus's adaptors (the Chromium
// bridge, the host) tell a window's calls apart, so that every kind of window understands
// the same calls alike; BrowserBusJoin.h puts the window on the bus.

// The introspection answer of a browser window's object.
inline QString BrowserWindowIntrospection() {
  return QLatin1String(kBrowserInterfaceXml) + QLatin1String(kWindowInterfaceXml);
}

// What a window does with each call; the router picks one for every call but
// introspection, which QtDBus answers from the introspection text.
struct BrowserWindowCalls {
  std::function<void(const QString& property)> get;
  std::function<void()> getAll;
  // A write of one side of the frame, the value checked to fit 32 bits.
  std::function<void(const QString& property, int value)> setBound;
  // Navigate2 to an address a window may go to (BrowserAddresses.h); the others are
  // refused here, unless checksAddresses is false.
  std::function<void(const QString& address)> navigate;
  // The close message; the call is answered (empty) once it has run.
  std::function<void()> close;
  std::function<void()> reply;
  std::function<void(const QString& name, const QString& text)> fail;
  // Why a bar cannot change in this browser, in Polish, for a write that asks it to.
  QString noBarSwitches;
  // A write of a bar, checked to be a boolean, in a browser whose windows show and hide
  // their bars one by one (the stand-in); without it, a bar may only stay as it is.
  std::function<void(const QString& property, bool shown)> setBar = {};
  // Whether Navigate2 refuses the addresses a window may not go to; the stand-in, which
  // fetches nothing, shows any address.
  bool checksAddresses = true;
};

// A write of one property: the address and the handle are read-only, a bar may only be
// asked to stay as the browser shows it (unless the browser sets bars), and a side of the
// frame must be a 32-bit integer of any of the bus's integer types.
inline void RouteBrowserWindowWrite(const QString& property, const QVariant& value,
                                    const BrowserWindowCalls& calls) {
  if (property == QLatin1String("LocationURL") || property == QLatin1String("HWND")) {
    calls.fail(kReadOnly, QStringLiteral("%1 is read-only").arg(property));
  } else if (const std::optional<bool> shown = BarShown(property)) {
    const std::optional<bool> wanted = BooleanOf(value);
    if (!wanted) {
      calls.fail(kInvalidArgs, QStringLiteral("%1 takes a boolean or an integer").arg(property));
    } else if (calls.setBar) {
      calls.setBar(property, *wanted);
    } else if (*wanted == *shown) {
      // Asking for what the browser shows anyway is no change, so nothing is pretended.
      calls.reply();
    } else {
      calls.fail(kNotSupported, calls.noBarSwitches);
    }
  } else if (IsBoundsProperty(property)) {
    const std::optional<qlonglong> number = IntegerOf(value);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
      calls.fail(kInvalidArgs, QStringLiteral("%1 takes a 32-bit integer").arg(property));
    } else {
      calls.setBound(property, static_cast<int>(*number));
    }
  } else {
    calls.fail(kUnknownProperty, QStringLiteral("No such property: %1").arg(property));
  }
}

// Routes one call to what the window does with it: the properties of the browser
// interface, Navigate2 (to an address a window may go to), and PostMessage, whose close message
// closes the window while other messages are ignored. A call on another interface, or with another
// signature, fails as the bus's own objects fail it.
inline void RouteBrowserWindowCall(const QDBusMessage& message, const BrowserWindowCalls& calls) {
  const QString interface = message.interface();
  const QString member = message.member();
  const QList<QVariant> arguments = message.arguments();
  // A message made in this process rather than read off the bus has no signature yet: its
  // arguments' types give it.
  QString signature = message.signature();
  if (signature.isEmpty()) {
    for (const QVariant& argument : arguments) {
      signature += argument.metaType() == QMetaType::fromType<QDBusVariant>()
                       ? QStringLiteral("v")
                       : QLatin1String(QDBusMetaType::typeToSignature(argument.metaType()));
    }
  }
  if (interface == kPropertiesInterface) {
    const QString target = arguments.value(0).toString();
    if (!target.isEmpty() && target != QLatin1String(kBrowserInterface)) {
      calls.fail(kUnknownInterface, QStringLiteral("No such interface: %1").arg(target));
    } else if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
      calls.get(arguments.at(1).toString());
    } else if (member == QLatin1String("GetAll") && signature == QLatin1String("s")) {
      calls.getAll();
    } else if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
      RouteBrowserWindowWrite(arguments.at(1).toString(),
                              arguments.at(2).value<QDBusVariant>().variant(), calls);
    } else {
      calls.fail(kUnknownMethod, QStringLiteral("No such method: %1").arg(member));
    }
    return;
  }
  const bool browser = interface.isEmpty() || interface == QLatin1String(kBrowserInterface);
  const bool window = interface.isEmpty() || interface == QLatin1String(kWindowInterface);
  if (browser && member == QLatin1String("Navigate2") && signature == QLatin1String("s")) {
    const QString address = arguments.at(0).toString();
    if (const std::optional<QString> why =
            calls.checksAddresses ? WhyRefused(address) : std::nullopt) {
      calls.fail(kAddressRefused, *why);
    } else {
      calls.navigate(address);
    }
  } else if (window && member == QLatin1String(kWindowPostMessageMethod) &&
             signature == QLatin1String("utx")) {
    if (IsCloseMessage(arguments.at(0).toUInt(), arguments.at(1).toULongLong())) {
      calls.close();
    }
    calls.reply();
  } else {
    calls.fail(kUnknownMethod,
               QStringLiteral("No method %1 with signature %2").arg(member, signature));
  }
}
