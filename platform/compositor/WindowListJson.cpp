/*
 * Reads a JSON array of window objects into a list, in the array's order. An empty array gives an
 * empty list, which callers can tell from the nothing that unreadable text gives.
 */
#include "WindowListJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QList<CompositorWindow>> WindowsFromJson(const QString& json) {
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
  if (!document.isArray()) {
    return std::nullopt;
  }
  QList<CompositorWindow> windows;
  for (const auto& each : document.array()) {
    const QJsonObject window = each.toObject();
    // A key that is missing, or whose value is not a number, reads as 0; the window is kept all
    // the same.
    const auto number = [&window](const char* key) {
      return window.value(QLatin1String(key)).toInteger();
    };
    windows.append({window.value(QStringLiteral("id")).toString(),
                    number("pid"),
                    window.value(QStringLiteral("title")).toString(),
                    {static_cast<int>(number("x")), static_cast<int>(number("y")),
                     static_cast<int>(number("width")), static_cast<int>(number("height"))},
                    window.value(QStringLiteral("maximized")).toBool(),
                    number("sequence")});
  }
  return windows;
}
