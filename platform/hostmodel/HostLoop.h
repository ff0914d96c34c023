#pragma once

#include <cstdint>
#include <functional>

// What the host's model needs of the program's event loop: a delayed call and a clock.
// The Linux host gives Qt's, the Windows host its message loop's; tests give their own.
class HostLoop {
 public:
  virtual ~HostLoop() = default;

  // Runs the function on the loop's thread once at least the given time has passed.
  virtual void After(int milliseconds, std::function<void()> run) = 0;
  // Milliseconds on the system's monotonic clock, the same for every process of the
  // user, so that two hosts' times compare.
  virtual std::uint64_t Now() const = 0;
};
