/*
 * Moves bytes between the browser's pipes and the loop with two blocking threads. ReadAll posts
 * chunks to the loop, which frames them; Write queues frames that WriteAll sends. One mutex guards
 * the queue, both byte counts and broken_, while endedOnLoop_ and reader_ are used only on the
 * loop's thread.
 */
#include "StdioPort.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

namespace {

constexpr DWORD kChunkBytes = 64 * 1024;
// Tested before a chunk is added, so the count can pass 4 MiB by just under one 64 KiB chunk.
constexpr std::int64_t kLongestUnframedBytes = std::int64_t{4} * 1024 * 1024;

}  // namespace

StdioPort::StdioPort(WindowsHostLoop& loop, FrameReader::Received received,
                     std::function<void()> ended)
    : loop_(loop),
      reader_(std::move(received)),
      ended_(std::move(ended)),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  // The handles are used directly; the C library's streams, should anything use them,
  // must not turn a byte 10 into 13 10 either.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void StdioPort::Start() {
  std::thread([this] { ReadAll(); }).detach();
  std::thread([this] { WriteAll(); }).detach();
}

void StdioPort::ReadAll() {
  for (;;) {
    auto chunk = std::make_shared<std::string>(kChunkBytes, '\0');
    DWORD got = 0;
    if (!ReadFile(input_, chunk->data(), kChunkBytes, &got, nullptr) || got == 0) {
      // Posted behind the chunks already read, so those are framed before the end is handled.
      loop_.Post([this] { End(); });
      return;
    }
    chunk->resize(got);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return unframedBytes_ < kLongestUnframedBytes; });
      unframedBytes_ += got;
    }
    loop_.Post([this, chunk] {
      // After the end chunks are dropped but still counted off, or the reader could wait forever
      // for room.
      if (!endedOnLoop_) {
        reader_.Take(*chunk);
      }
      // Locked only after Take, because a message handled inside it may call Write, which locks
      // the same mutex.
      const std::lock_guard lock(mutex_);
      unframedBytes_ -= static_cast<std::int64_t>(chunk->size());
      changed_.notify_all();
    });
  }
}

bool StdioPort::Write(std::string frame, std::string* error) {
  const std::lock_guard lock(mutex_);
  if (broken_) {
    *error = "przeglądarka zamknęła połączenie";
    return false;
  }
  if (queuedBytes_ + static_cast<std::int64_t>(frame.size()) > kLongestQueueBytes) {
    *error = "przeglądarka nie odbiera wiadomości";
    return false;
  }
  queuedBytes_ += static_cast<std::int64_t>(frame.size());
  queue_.push_back(std::move(frame));
  // The reader and the writer wait on the same condition, so waking just one could wake the wrong
  // one.
  changed_.notify_all();
  return true;
}

void StdioPort::WriteAll() {
  for (;;) {
    std::string frame;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty(); });
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    DWORD done = 0;
    // WriteFile may take only part of the frame, so each pass goes on from what is already
    // written.
    for (std::size_t written = 0; written < frame.size(); written += done) {
      if (!WriteFile(output_, frame.data() + written, static_cast<DWORD>(frame.size() - written),
                     &done, nullptr)) {
        {
          const std::lock_guard lock(mutex_);
          broken_ = true;
        }
        loop_.Post([this] { End(); });
        return;
      }
    }
    const std::lock_guard lock(mutex_);
    // Counted off only once fully written, so the frame in progress still counts towards Write's
    // limit.
    queuedBytes_ -= static_cast<std::int64_t>(frame.size());
  }
}

void StdioPort::End() {
  // Both threads can post this; the exchange lets ended_ run only once.
  if (std::exchange(endedOnLoop_, true)) {
    return;
  }
  reader_.Stop();
  ended_();
}
