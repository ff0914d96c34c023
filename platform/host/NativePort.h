#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The browser's end of native messaging: messages read from one file descriptor and
// written to another, each a 4-byte little-endian length followed by that many bytes of
// UTF-8 JSON. Reads never block and may end anywhere in a message.
//
// Both directions are bounded. A message from the browser longer than
// kLongestIncomingBytes is skipped with a line on the error stream (its bytes are read
// and dropped as they come, so nothing near the length it claims is ever allocated), and
// so is one that is not a JSON object; the port goes on with the next message. A message
// to the browser longer than kLongestOutgoingBytes is not sent, since the browser ends a
// host that sends one.
class NativePort : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kLongestIncomingBytes = qint64{8} * 1024 * 1024;
  static constexpr qint64 kLongestOutgoingBytes = qint64{1024} * 1024;

  // Reads from readFd and writes to writeFd; the port does not close them.
  NativePort(int readFd, int writeFd, QObject* parent = nullptr);

  // Sends one message; false with the reason (in Polish when it is too long) when it is
  // too long or cannot be written.
  bool Send(const QJsonObject& message, QString* error);

 Q_SIGNALS:
  void Received(const QJsonObject& message);
  // The browser closed its end (it quit, or ended the host), or reading failed.
  void Ended();

 private:
  void ReadAvailable();
  void TakeMessages();
  void End();

  int readFd_;
  int writeFd_;
  QSocketNotifier* notifier_;
  QByteArray buffer_;
  // Bytes of a refused message still to be read and dropped.
  qint64 skipping_ = 0;
  bool ended_ = false;
};
