#pragma once

#include <QJsonValue>
#include <QString>

// What the extension answered to a command: a result, the browser's refusal, or nothing
// in time.
struct CommandAnswer {
  QJsonValue result;
  QString refusal;
  bool timedOut = false;

  bool Succeeded() const { return !timedOut && refusal.isEmpty(); }
};
