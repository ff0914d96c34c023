#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>

// Chromium's DevTools protocol over a pair of pipes (--remote-debugging-pipe): every
// message is one JSON object followed by a NUL byte. Commands carry an id of our own,
// and Chromium's reply carries it back; everything else it sends is an event. A message
// longer than kLongestMessage is skipped, with a line on the error stream, and never
// held whole: the bridge asks for nothing that long.
class DevToolsPipe : public QObject {
  Q_OBJECT

 public:
  // What a command came back with: its result, or Chromium's error text (empty on
  // success).
  using Reply = std::function<void(const QJsonObject& result, const QString& error)>;

  static constexpr qsizetype kLongestMessage = qsizetype{8} * 1024 * 1024;

  // Takes the bridge's ends of the two pipes, commands written to commandFd and
  // messages read from messageFd, and closes them when it goes.
  DevToolsPipe(int commandFd, int messageFd, QObject* parent = nullptr);
  ~DevToolsPipe() override;

  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // Sends a command, to a page's session when sessionId is not empty. The reply comes
  // later, on the event loop, exactly once: with an error when the pipe closes first.
  void Send(const QString& method, const QJsonObject& params, const QString& sessionId,
            Reply reply);

  bool IsOpen() const { return messageFd_ >= 0; }

 Q_SIGNALS:
  void EventReceived(const QString& method, const QJsonObject& params, const QString& sessionId);
  // Chromium closed its end, or a write failed: it has gone. Every command still
  // waiting has had its error by then.
  void Closed();

 private:
  void ReadMessages();
  // Dispatches the whole messages received, and drops what is past the bound.
  void TakeMessages();
  void WritePending();
  void Dispatch(const QByteArray& message);
  void Close();

  int commandFd_;
  int messageFd_;
  QSocketNotifier* readable_;
  QSocketNotifier* writable_;
  QByteArray received_;
  // The rest of a message too long to keep is on its way: it is dropped up to its end.
  bool skipping_ = false;
  QByteArray unsent_;
  int lastId_ = 0;
  QHash<int, Reply> waiting_;
};
