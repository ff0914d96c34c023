#pragma once

#include <QDBusVariant>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string_view>

#include "BrowserAddresses.h"
#include "BrowserRefusals.h"
#include "BusProtocol.h"
#include "FrameRectangle.h"

// What the processes that serve a browser window's object without QtDBus's adaptors (the
// Chromium bridge, the host, the stand-in) answer alike: the properties and their values, the bus's
// own interfaces and errors, the bars of a browser that cannot switch one window's bars, and the
// browser's own texts cut to what a message box shows.

inline const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString kIntrospectableInterface =
    QStringLiteral("org.freedesktop.DBus.Introspectable");

inline const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
inline const QString kUnknownInterface =
    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
inline const QString kUnknownProperty =
    QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
inline const QString kReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
inline const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
// The browser cannot do what was asked, in any window.
inline const QString kNotSupported = QLatin1String(kBrowserErrorNotSupported);
inline const QString kAddressRefused = QLatin1String(kBrowserErrorAddressRefused);

// BrowserAddresses.h's rules, for the text QtDBus hands over.
inline std::u16string_view Utf16(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}
inline bool ReadsAsBlank(const QString& address) {
  return ReadsAsBlank(Utf16(address));
}
// The browser's refusal in Polish where BrowserRefusals.h knows it, as it is otherwise.
inline QString RefusalInPolish(const QString& browserText) {
  if (const std::optional<std::u16string> polish = RefusalInPolish(Utf16(browserText))) {
    return QString::fromStdU16String(*polish);
  }
  return browserText;
}
inline std::optional<QString> WhyRefused(const QString& address) {
  if (const std::optional<std::u16string> why = WhyRefused(Utf16(address))) {
    return QString::fromStdU16String(*why);
  }
  return std::nullopt;
}

// Whether the property is one of the frame's four sides, which the browser is asked for.
inline bool IsBoundsProperty(const QString& property) {
  return property == QLatin1String("Left") || property == QLatin1String("Top") ||
         property == QLatin1String("Width") || property == QLatin1String("Height");
}

// The bars Internet Explorer has, as Firefox and Chromium show them: an address bar and a
// tool bar (one in both), no status bar (only a passing bubble) and no menu bar. Nothing
// for a name that is not a bar.
inline std::optional<bool> BarShown(const QString& property) {
  if (property == QLatin1String("AddressBar") || property == QLatin1String("ToolBar")) {
    return true;
  }
  if (property == QLatin1String("StatusBar") || property == QLatin1String("MenuBar")) {
    return false;
  }
  return std::nullopt;
}

// A bar's value as the bus carries it: ToolBar is a number, the others booleans.
inline QVariant BarValue(const QString& property, bool shown) {
  if (property == QLatin1String("ToolBar")) {
    return shown ? 1 : 0;
  }
  return shown;
}

// The names of the bar properties, in the order a listing gives them.
inline const QStringList& BarProperties() {
  static const QStringList bars = {QStringLiteral("AddressBar"), QStringLiteral("ToolBar"),
                                   QStringLiteral("StatusBar"), QStringLiteral("MenuBar")};
  return bars;
}

// A property's value as a Get answers it.
inline QVariant Wrapped(const QVariant& value) {
  return QVariant::fromValue(QDBusVariant(value));
}

inline std::optional<FrameEdge> EdgeOf(const QString& property) {
  if (property == QLatin1String("Left")) {
    return FrameEdge::Left;
  }
  if (property == QLatin1String("Top")) {
    return FrameEdge::Top;
  }
  if (property == QLatin1String("Width")) {
    return FrameEdge::Width;
  }
  if (property == QLatin1String("Height")) {
    return FrameEdge::Height;
  }
  return std::nullopt;
}

inline int SideOf(const FrameRectangle& frame, FrameEdge edge) {
  switch (edge) {
    case FrameEdge::Left:
      return frame.left;
    case FrameEdge::Top:
      return frame.top;
    case FrameEdge::Width:
      return frame.width;
    case FrameEdge::Height:
      break;
  }
  return frame.height;
}

// Every property of a window, as GetAll answers them; barShown tells whether the window
// shows the bar of that property.
inline QVariantMap WindowProperties(const FrameRectangle& frame, const QString& address,
                                    qlonglong handle,
                                    const std::function<bool(const QString& bar)>& barShown) {
  QVariantMap all{
      {QStringLiteral("LocationURL"), address}, {QStringLiteral("HWND"), handle},
      {QStringLiteral("Left"), frame.left},     {QStringLiteral("Top"), frame.top},
      {QStringLiteral("Width"), frame.width},   {QStringLiteral("Height"), frame.height},
  };
  for (const QString& bar : BarProperties()) {
    all.insert(bar, BarValue(bar, barShown(bar)));
  }
  return all;
}

// A text from the browser on one line, cut to at most the given length with "…" (never
// inside a character), so that it fits a message box after Kafran's own sentence.
inline QString Shortened(const QString& text, qsizetype longest = 200) {
  if (text.size() <= longest) {
    return text.simplified();
  }
  QString kept = text.left(longest);
  if (kept.back().isHighSurrogate()) {
    kept.chop(1);
  }
  return kept.simplified() + QStringLiteral("…");
}

// A rectangle as the browsers' own APIs write one (the extensions' windows.update, DevTools'
// Browser.setWindowBounds).
inline QJsonObject BoundsJson(const FrameRectangle& frame) {
  return {{QStringLiteral("left"), frame.left},
          {QStringLiteral("top"), frame.top},
          {QStringLiteral("width"), frame.width},
          {QStringLiteral("height"), frame.height}};
}
