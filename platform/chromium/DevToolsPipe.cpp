/*
 * Turns commands into NUL-ended JSON on one pipe and matches the answers read from the other to
 * their callbacks by id. Send queues bytes for WritePending, which runs at once and again when a
 * full pipe has room; ReadMessages collects bytes, TakeMessages cuts them into messages, and
 * Dispatch runs a callback or emits an event. End of file or a broken pipe leads to Close, which
 * answers whatever still waits.
 */
#include "DevToolsPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

// What a command gets when Chromium is gone before it answered.
const QString kChromiumGone = QStringLiteral("Chromium zakończył pracę.");

// The read and write loops stop on EAGAIN; on a blocking descriptor they would stall the event
// loop instead.
void MakeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

DevToolsPipe::DevToolsPipe(int commandFd, int messageFd, QObject* parent)
    : QObject(parent),
      commandFd_(commandFd),
      messageFd_(messageFd),
      readable_(new QSocketNotifier(messageFd, QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(commandFd, QSocketNotifier::Write, this)) {
  MakeNonBlocking(commandFd_);
  MakeNonBlocking(messageFd_);
  // A pipe with room counts as writable all the time, so this notifier would fire without pause;
  // it is on only while unsent bytes wait for room.
  writable_->setEnabled(false);
  connect(readable_, &QSocketNotifier::activated, this, &DevToolsPipe::ReadMessages);
  connect(writable_, &QSocketNotifier::activated, this, &DevToolsPipe::WritePending);
}

DevToolsPipe::~DevToolsPipe() {
  if (commandFd_ >= 0) {
    ::close(commandFd_);
  }
  if (messageFd_ >= 0) {
    ::close(messageFd_);
  }
}

void DevToolsPipe::Send(const QString& method, const QJsonObject& params, const QString& sessionId,
                        Reply reply) {
  if (!IsOpen()) {
    // The zero timer lets Send return before the callback runs, and drops the callback if this
    // object goes first.
    QTimer::singleShot(0, this, [reply = std::move(reply)] { reply({}, kChromiumGone); });
    return;
  }
  const int id = ++lastId_;
  QJsonObject command{{QStringLiteral("id"), id},
                      {QStringLiteral("method"), method},
                      {QStringLiteral("params"), params}};
  if (!sessionId.isEmpty()) {
    command.insert(QStringLiteral("sessionId"), sessionId);
  }
  // Registered before writing: if the write fails, Close must find the callback here to answer it.
  waiting_.emplace(id, std::move(reply));
  unsent_ += QJsonDocument(command).toJson(QJsonDocument::Compact);
  unsent_ += '\0';
  WritePending();
}

void DevToolsPipe::WritePending() {
  while (!unsent_.isEmpty()) {
    const ssize_t written = ::write(commandFd_, unsent_.constData(), unsent_.size());
    if (written > 0) {
      // A write may take only part: of 100 bytes with 60 taken, the other 40 stay in front, so
      // commands keep their order.
      unsent_.remove(0, written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Chromium has not read the pipe empty yet: go on when it has.
      writable_->setEnabled(true);
      return;
    } else {
      Close();
      return;
    }
  }
  writable_->setEnabled(false);
}

void DevToolsPipe::ReadMessages() {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(messageFd_, buffer, sizeof buffer);
    if (got > 0) {
      received_.append(buffer, got);
      TakeMessages();
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    }
    // End of file, or the pipe broke: Chromium has gone. What arrived before still
    // counts.
    Close();
    return;
  }
}

void DevToolsPipe::TakeMessages() {
  qsizetype end;
  // A callback run by Dispatch may send a command whose write fails and closes the pipe, so this
  // is checked before each message.
  while (IsOpen() && (end = received_.indexOf('\0')) >= 0) {
    const QByteArray message = received_.left(end);
    received_.remove(0, end + 1);
    // The first NUL after skipping began ends the oversized message: its tail is dropped, and the
    // next message is dispatched as usual.
    if (!std::exchange(skipping_, false)) {
      Dispatch(message);
    }
  }
  if (received_.size() > kLongestMessage || (skipping_ && !received_.isEmpty())) {
    if (!skipping_) {
      std::fprintf(stderr,
                   "kafran-chromium: a DevTools message longer than %lld bytes was skipped\n",
                   static_cast<long long>(kLongestMessage));
    }
    skipping_ = true;
    received_.clear();
  }
}

void DevToolsPipe::Dispatch(const QByteArray& message) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(message, &parseError);
  if (!document.isObject()) {
    std::fprintf(stderr, "kafran-chromium: a DevTools message that is not a JSON object: %s\n",
                 qPrintable(parseError.errorString()));
    return;
  }
  const QJsonObject object = document.object();
  if (object.contains(QStringLiteral("id"))) {
    // Taking the entry out first means a repeated id finds an empty callback and is ignored, and
    // the callback may itself call Send.
    const Reply reply = waiting_.take(object.value(QStringLiteral("id")).toInt());
    if (!reply) {
      return;
    }
    const QJsonObject error = object.value(QStringLiteral("error")).toObject();
    if (object.contains(QStringLiteral("error"))) {
      QString text = error.value(QStringLiteral("message")).toString();
      if (text.isEmpty()) {
        text = QStringLiteral("błąd %1").arg(error.value(QStringLiteral("code")).toInt());
      }
      reply({}, text);
    } else {
      reply(object.value(QStringLiteral("result")).toObject(), QString());
    }
    return;
  }
  Q_EMIT EventReceived(object.value(QStringLiteral("method")).toString(),
                       object.value(QStringLiteral("params")).toObject(),
                       object.value(QStringLiteral("sessionId")).toString());
}

void DevToolsPipe::Close() {
  if (!IsOpen()) {
    return;
  }
  readable_->setEnabled(false);
  writable_->setEnabled(false);
  ::close(messageFd_);
  ::close(commandFd_);
  messageFd_ = -1;
  commandFd_ = -1;
  unsent_.clear();
  // Moved out first because a callback may call Send; with the descriptors already at -1, that
  // command gets its own error later.
  const QHash<int, Reply> waiting = std::exchange(waiting_, {});
  for (const Reply& reply : waiting) {
    reply({}, kChromiumGone);
  }
  Q_EMIT Closed();
}
