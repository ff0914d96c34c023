#include "PropertyValues.h"

#include <QStringList>
#include <limits>

std::optional<qlonglong> IntegerOf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return value.toLongLong();
    case QMetaType::ULongLong:
      if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
        return value.toLongLong();
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<bool> BooleanOf(const QVariant& value) {
  if (value.metaType().id() == QMetaType::Bool) {
    return value.toBool();
  }
  if (const auto number = IntegerOf(value)) {
    return *number != 0;
  }
  return std::nullopt;
}

std::optional<bool> BarShown(const QString& property) {
  if (property == QLatin1String("AddressBar") || property == QLatin1String("ToolBar")) {
    return true;
  }
  if (property == QLatin1String("StatusBar") || property == QLatin1String("MenuBar")) {
    return false;
  }
  return std::nullopt;
}

QVariant BarValue(const QString& property, bool shown) {
  if (property == QLatin1String("ToolBar")) {
    return shown ? 1 : 0;
  }
  return shown;
}

const QStringList& BarProperties() {
  static const QStringList bars = {QStringLiteral("AddressBar"), QStringLiteral("ToolBar"),
                                   QStringLiteral("StatusBar"), QStringLiteral("MenuBar")};
  return bars;
}

QString Shortened(const QString& text, int longest) {
  return text.size() <= longest ? text : text.left(longest) + QStringLiteral("…");
}
