/*
 * Converts JSON trees between the two representations by recursion, one call for each nested
 * value, with texts passing through UTF-8.
 */
#include "QtJson.h"

#include <QJsonArray>
#include <QJsonObject>

QJsonValue ToQtJson(const Json& value) {
  if (value.IsBool()) {
    return value.BoolOr(false);
  }
  if (value.IsNumber()) {
    return value.NumberOr(0);
  }
  if (value.IsString()) {
    return QString::fromStdString(value.StringOr());
  }
  if (value.IsArray()) {
    QJsonArray items;
    for (const Json& item : value.Items()) {
      items.append(ToQtJson(item));
    }
    return items;
  }
  if (value.IsObject()) {
    QJsonObject members;
    for (const auto& [key, member] : value.Members()) {
      // A repeated key keeps its last value, because insert replaces the earlier one; Json::Find
      // picks the same one by searching from the end.
      members.insert(QString::fromStdString(key), ToQtJson(member));
    }
    return members;
  }
  // Null has no branch above: it falls through to QJsonValue's default, which is null.
  return QJsonValue();
}

Json FromQtJson(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double:
      return value.toDouble();
    case QJsonValue::String:
      return value.toString().toStdString();
    case QJsonValue::Array: {
      Json::Array items;
      for (const auto& item : value.toArray()) {
        items.push_back(FromQtJson(item));
      }
      return items;
    }
    case QJsonValue::Object: {
      Json::Object members;
      const QJsonObject object = value.toObject();
      for (auto member = object.begin(); member != object.end(); ++member) {
        members.emplace_back(member.key().toStdString(), FromQtJson(member.value()));
      }
      return members;
    }
    // Null and Undefined both end here, so the difference between them is lost.
    default:
      return Json();
  }
}
