#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "HostLoop.h"

// The Windows host's one event loop: a message-only window on the thread that runs it
// takes timers and work posted from other threads (the standard input's reader, the COM
// calls that arrive on RPC threads), so that the host's model is only ever touched on
// this thread.
class WindowsHostLoop : public HostLoop {
 public:
  WindowsHostLoop();
  ~WindowsHostLoop() override;

  WindowsHostLoop(const WindowsHostLoop&) = delete;
  WindowsHostLoop& operator=(const WindowsHostLoop&) = delete;

  void After(int milliseconds, std::function<void()> run) override;
  // GetTickCount64: the same clock in every process.
  std::uint64_t Now() const override;

  // Runs the function on the loop's thread; callable from any thread.
  void Post(std::function<void()> run);
  // Runs window messages, timers and posted work until Quit.
  void Run();
  void Quit();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunPosted();
  void RunTimer(UINT_PTR timer);

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::unordered_map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR lastTimer_ = 0;
};
