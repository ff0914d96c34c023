#include "NativePort.h"

#include <unistd.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 kHeaderBytes = 4;
constexpr qint64 kChunkBytes = qint64{64} * 1024;

qint64 LengthAt(const QByteArray& bytes) {
  const auto byte = [&bytes](int i) {
    return static_cast<quint32>(static_cast<unsigned char>(bytes.at(i)));
  };
  return static_cast<qint64>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
}

QByteArray Header(qint64 length) {
  QByteArray header(kHeaderBytes, '\0');
  for (int i = 0; i < kHeaderBytes; ++i) {
    header[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  return header;
}

}  // namespace

NativePort::NativePort(int readFd, int writeFd, QObject* parent)
    : QObject(parent),
      readFd_(readFd),
      writeFd_(writeFd),
      notifier_(new QSocketNotifier(readFd, QSocketNotifier::Read, this)) {
  connect(notifier_, &QSocketNotifier::activated, this, &NativePort::ReadAvailable);
}

void NativePort::ReadAvailable() {
  char chunk[kChunkBytes];
  const ssize_t got = ::read(readFd_, chunk, sizeof chunk);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  }
  if (got <= 0) {
    if (got < 0) {
      std::perror("kafran-host: reading from the browser");
    }
    End();
    return;
  }
  qint64 offset = 0;
  if (skipping_ > 0) {
    offset = std::min<qint64>(skipping_, got);
    skipping_ -= offset;
  }
  buffer_.append(chunk + offset, static_cast<qsizetype>(got - offset));
  TakeMessages();
}

void NativePort::TakeMessages() {
  while (skipping_ == 0 && buffer_.size() >= kHeaderBytes) {
    const qint64 length = LengthAt(buffer_);
    if (length > kLongestIncomingBytes) {
      std::fprintf(stderr,
                   "kafran-host: skipped a message of %lld bytes from the browser, over the "
                   "limit of %lld\n",
                   static_cast<long long>(length), static_cast<long long>(kLongestIncomingBytes));
      const qint64 here = std::min<qint64>(length, buffer_.size() - kHeaderBytes);
      skipping_ = length - here;
      buffer_.remove(0, static_cast<qsizetype>(kHeaderBytes + here));
      continue;
    }
    if (buffer_.size() < kHeaderBytes + length) {
      return;
    }
    const QByteArray body = buffer_.mid(kHeaderBytes, static_cast<qsizetype>(length));
    buffer_.remove(0, static_cast<qsizetype>(kHeaderBytes + length));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject()) {
      std::fprintf(stderr,
                   "kafran-host: skipped a message from the browser that is not a JSON "
                   "object (%lld bytes)\n",
                   static_cast<long long>(length));
      continue;
    }
    Q_EMIT Received(document.object());
    if (ended_) {
      return;
    }
  }
}

bool NativePort::Send(const QJsonObject& message, QString* error) {
  const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
  if (body.size() > kLongestOutgoingBytes) {
    // The reason reaches Kafran's error box after the browser's name.
    *error = QStringLiteral("wiadomość ma %1 bajtów, a przeglądarka przyjmuje najwyżej %2")
                 .arg(body.size())
                 .arg(kLongestOutgoingBytes);
    return false;
  }
  const QByteArray frame = Header(body.size()) + body;
  qsizetype written = 0;
  while (written < frame.size()) {
    const ssize_t put =
        ::write(writeFd_, frame.constData() + written, static_cast<size_t>(frame.size() - written));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      *error = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    written += put;
  }
  return true;
}

void NativePort::End() {
  if (ended_) {
    return;
  }
  ended_ = true;
  notifier_->setEnabled(false);
  Q_EMIT Ended();
}
