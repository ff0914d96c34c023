#pragma once

#include <QJsonValue>

#include "Json.h"

// The host model's JSON values as Qt's and back, for the bus side, which works in Qt's.
QJsonValue ToQtJson(const Json& value);
Json FromQtJson(const QJsonValue& value);
