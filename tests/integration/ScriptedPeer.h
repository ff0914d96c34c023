#pragma once

#include <QString>
#include <QThread>
#include <QVariant>
#include <memory>

class ScriptedObject;

// A bus peer run by the test that answers property reads of the browser's interface, one
// by one or all at once (GetAll), from a script (writes and Navigate2 change what later
// reads answer), so that tests can answer
// what no real browser would: values of other types, values out of range, errors, silence. It has a
// connection of its own, served by a thread of its own, so that the test thread can make blocking
// calls to it.
class ScriptedPeer {
 public:
  ScriptedPeer();
  ~ScriptedPeer();

  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // The unique name the bus gave the peer's connection.
  QString UniqueName() const;

  // Takes a well-known name; returns whether the bus gave it.
  bool Own(const QString& name);

  // Reading the property answers the value, sent with the bus type it holds.
  void Answer(const QString& property, const QVariant& value);
  // Reading the property answers the value after the delay, keeping the peer busy.
  void AnswerLate(const QString& property, const QVariant& value, unsigned long delayMilliseconds);
  // Reading the property answers an error reply.
  void AnswerError(const QString& property, const QString& errorName, const QString& text);
  // Reading the property is never answered.
  void AnswerNothing(const QString& property);

  // The calls the peer has received so far, of every kind.
  int Calls() const;

 private:
  QThread thread_;
  QString connectionName_;
  std::unique_ptr<ScriptedObject> object_;
};
