#pragma once

#include <QJsonValue>
#include <QString>

// What the extension answered to a command: a result, the browser's refusal, or nothing
// in time. A refusal with an error name of its own (the desktop's, not the browser's)
// reaches the caller whole, under that name.
struct CommandAnswer {
  QJsonValue result;
  QString refusal;
  bool timedOut = false;
  QString errorName{};

  bool Succeeded() const { return !timedOut && refusal.isEmpty(); }
};
