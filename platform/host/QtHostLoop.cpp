/*
 * Delays calls with single-shot Qt timers and reads the monotonic clock in whole milliseconds,
 * rounding down: 2 s and 999999 ns give 2000.
 */
#include "QtHostLoop.h"

#include <time.h>

#include <QTimer>
#include <utility>

void QtHostLoop::After(int milliseconds, std::function<void()> run) {
  QTimer::singleShot(milliseconds, context_, std::move(run));
}

std::uint64_t QtHostLoop::Now() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000U +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
}
