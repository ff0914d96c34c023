#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WinTypes.h"

// One test publisher process (tests/windows/publisher/), standing in for a host: it
// publishes the given browser windows in the Running Object Table. The program is named
// by the environment (KAFRAN_PUBLISHER, a Windows path).
class HostPublisher {
 public:
  struct Window {
    std::uint64_t serial;
    std::string address;
    int left;
    int top;
    int width;
    int height;
  };

  // Starts the publisher and waits until every window is published, or raises
  // std::runtime_error when it cannot start, ends first or does not get there within a
  // minute.
  explicit HostPublisher(const std::vector<Window>& windows);
  // Ends the process, if it still runs.
  ~HostPublisher();
  HostPublisher(const HostPublisher&) = delete;
  HostPublisher& operator=(const HostPublisher&) = delete;

  // Ends the process at once, as a crash or Task Manager does, and waits until it has.
  void Kill();

  // Whether the process ended (it does when its last window closed) within the time.
  bool Ended(DWORD milliseconds) const;

 private:
  HANDLE process_ = nullptr;
};
