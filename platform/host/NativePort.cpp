/*
 * Moves bytes between the browser's two descriptors and the Qt event loop without blocking on
 * writes. Incoming chunks go to reader_, whose messages leave as Received. Outgoing frames wait in
 * queue_ and are written in order as the descriptor accepts them. End of input or an error on
 * either side leads to End, which stops both directions and emits Ended once.
 */
#include "NativePort.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

}  // namespace

NativePort::NativePort(int readFd, int writeFd, QObject* parent)
    : QObject(parent),
      readFd_(readFd),
      writeFd_(writeFd),
      readNotifier_(new QSocketNotifier(readFd, QSocketNotifier::Read, this)),
      writeNotifier_(new QSocketNotifier(writeFd, QSocketNotifier::Write, this)),
      reader_([this](const Json& message) { Q_EMIT Received(message); }) {
  // Without O_NONBLOCK a browser that stops reading would stall the whole event loop inside write.
  const int flags = ::fcntl(writeFd_, F_GETFL);
  if (flags >= 0) {
    ::fcntl(writeFd_, F_SETFL, flags | O_NONBLOCK);
  }
  // Enabled only while output is held up; otherwise a writable descriptor would keep waking the
  // loop for nothing.
  writeNotifier_->setEnabled(false);
  connect(readNotifier_, &QSocketNotifier::activated, this, &NativePort::ReadAvailable);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &NativePort::WriteQueued);
}

void NativePort::ReadAvailable() {
  char chunk[kChunkBytes];
  const ssize_t got = ::read(readFd_, chunk, sizeof chunk);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  }
  // Zero means the browser closed its end, which ends the port without an error message.
  if (got <= 0) {
    if (got < 0) {
      std::perror("kafran-host: reading from the browser");
    }
    End();
    return;
  }
  reader_.Take(std::string_view(chunk, static_cast<std::size_t>(got)));
}

bool NativePort::Write(std::string frame, std::string* error) {
  if (ended_) {
    *error = "przeglądarka zamknęła połączenie";
    return false;
  }
  // A frame counts in full until its last byte is written, so a half-sent one still takes up its
  // whole size here.
  if (queuedBytes_ + static_cast<qint64>(frame.size()) > kLongestQueueBytes) {
    *error = "przeglądarka nie odbiera wiadomości";
    return false;
  }
  queuedBytes_ += static_cast<qint64>(frame.size());
  queue_.push_back(std::move(frame));
  WriteQueued();
  // True means the frame was accepted, not that the browser has received it.
  return true;
}

void NativePort::WriteQueued() {
  while (!queue_.empty()) {
    const std::string& frame = queue_.front();
    const ssize_t put = ::write(writeFd_, frame.data() + written_, frame.size() - written_);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writeNotifier_->setEnabled(true);
      return;
    }
    if (put <= 0) {
      std::perror("kafran-host: writing to the browser");
      End();
      return;
    }
    // A write may take part of a frame: if 60 bytes of 100 go out, written_ is 60 and the next
    // write offers the other 40.
    written_ += static_cast<std::size_t>(put);
    if (written_ == frame.size()) {
      queuedBytes_ -= static_cast<qint64>(frame.size());
      queue_.pop_front();
      written_ = 0;
    }
  }
  writeNotifier_->setEnabled(false);
}

void NativePort::End() {
  if (ended_) {
    return;
  }
  ended_ = true;
  reader_.Stop();
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  Q_EMIT Ended();
}
