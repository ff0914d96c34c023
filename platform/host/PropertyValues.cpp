/*
 * Answers the fixed state of the four bar properties by exact, case-sensitive name, and cuts long
 * texts for display.
 */
#include "PropertyValues.h"

#include <QStringList>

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

// Lengths count UTF-16 units, and the ellipsis comes on top: 250 units at the default limit become
// 200 plus one.
QString Shortened(const QString& text, int longest) {
  return text.size() <= longest ? text : text.left(longest) + QStringLiteral("…");
}
