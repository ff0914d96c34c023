#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "FrameReader.h"
#include "WindowsHostLoop.h"

// The browser's end of native messaging on Windows: the standard input and output in
// binary mode, each served by a thread of its own so that the loop never waits on the
// browser. What the reader takes is framed on the loop's thread; what the loop writes
// waits in a bounded queue for the writer.
class StdioPort {
 public:
  // What may wait for a browser that does not read: a few full-length messages.
  static constexpr std::int64_t kLongestQueueBytes = 4 * FrameReader::kLongestOutgoingBytes;

  // received runs on the loop's thread for every message; ended once, when the browser
  // closes its end or a read or a write fails.
  StdioPort(WindowsHostLoop& loop, FrameReader::Received received, std::function<void()> ended);

  StdioPort(const StdioPort&) = delete;
  StdioPort& operator=(const StdioPort&) = delete;

  // Starts the two threads; they end with the process, which the browser may end at any
  // moment.
  void Start();
  // Queues one framed message; false with the reason (in Polish) when the queue is full
  // or the browser is gone.
  bool Write(std::string frame, std::string* error);

 private:
  void ReadAll();
  void WriteAll();
  void End();

  WindowsHostLoop& loop_;
  FrameReader reader_;
  std::function<void()> ended_;
  bool endedOnLoop_ = false;
  HANDLE input_;
  HANDLE output_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::int64_t queuedBytes_ = 0;
  // Bytes read and not yet framed: the reader waits while there are too many.
  std::int64_t unframedBytes_ = 0;
  bool broken_ = false;
};
