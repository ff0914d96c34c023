#pragma once

#include <QObject>
#include <QtGlobal>
#include <deque>
#include <string>

#include "FrameReader.h"
#include "Json.h"

class QSocketNotifier;

// The browser's end of native messaging on Linux: messages read from one file descriptor
// and written to another, framed by FrameReader (which also bounds both directions).
// Neither reading nor writing ever blocks the event loop: writes wait in a queue while
// the browser is not reading, and the queue is bounded.
class NativePort : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kLongestIncomingBytes = FrameReader::kLongestIncomingBytes;
  static constexpr qint64 kLongestOutgoingBytes = FrameReader::kLongestOutgoingBytes;
  // What may wait for a browser that does not read: a few full-length messages.
  static constexpr qint64 kLongestQueueBytes = 4 * kLongestOutgoingBytes;

  // Reads from readFd and writes to writeFd (made non-blocking); the port does not close
  // them.
  NativePort(int readFd, int writeFd, QObject* parent = nullptr);

  // Queues one framed message for the browser; false with the reason (in Polish) when the
  // browser has left messages unread for so long that the queue is full, or is gone.
  bool Write(std::string frame, std::string* error);

 Q_SIGNALS:
  void Received(const Json& message);
  // The browser closed its end (it quit, or ended the host), or reading or writing failed.
  void Ended();

 private:
  void ReadAvailable();
  void WriteQueued();
  void End();

  int readFd_;
  int writeFd_;
  QSocketNotifier* readNotifier_;
  QSocketNotifier* writeNotifier_;
  FrameReader reader_;
  std::deque<std::string> queue_;
  // Bytes of the first queued frame already written, and of every frame queued.
  std::size_t written_ = 0;
  qint64 queuedBytes_ = 0;
  bool ended_ = false;
};
