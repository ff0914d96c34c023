/*
 * Runs timers and posted work on one thread through a message-only window. Post may be called from
 * any thread and guards posted_ with the mutex; timers_ has no lock, so After belongs on the
 * loop's thread. Run takes messages until Quit, and Procedure hands them to RunPosted or RunTimer.
 */
#include "WindowsHostLoop.h"

#include <cstdio>
#include <utility>

namespace {

constexpr UINT kPostedMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"KafranHostLoop";

}  // namespace

WindowsHostLoop::WindowsHostLoop() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &WindowsHostLoop::Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowsHostLoop::~WindowsHostLoop() {
  DestroyWindow(window_);
}

void WindowsHostLoop::After(int milliseconds, std::function<void()> run) {
  // Counting from 1 gives each timer an id of its own. If SetTimer fails, the function is dropped
  // and never runs.
  const UINT_PTR timer = ++lastTimer_;
  if (SetTimer(window_, timer, static_cast<UINT>(milliseconds), nullptr) == 0) {
    std::fprintf(stderr, "kafran-host: no timer (error %lu)\n", GetLastError());
    return;
  }
  timers_.emplace(timer, std::move(run));
}

std::uint64_t WindowsHostLoop::Now() const {
  return GetTickCount64();
}

void WindowsHostLoop::Post(std::function<void()> run) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    // Of three posts made before the loop wakes, only the first finds the queue empty and sends a
    // message.
    wake = posted_.empty();
    posted_.push_back(std::move(run));
  }
  // One message wakes the loop for everything posted before it runs: the thread's queue
  // (10,000 messages) never fills, however fast work comes.
  if (wake) {
    PostMessageW(window_, kPostedMessage, 0, 0);
  }
}

void WindowsHostLoop::Run() {
  MSG message;
  // GetMessageW returns 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void WindowsHostLoop::Quit() {
  // Ends the loop of the calling thread, so it must be called on the one that is in Run.
  PostQuitMessage(0);
}

void WindowsHostLoop::RunPosted() {
  std::deque<std::function<void()>> work;
  {
    const std::lock_guard lock(mutex_);
    // Taking the whole batch lets the work run without the lock, so it may call Post itself; what
    // it adds finds an empty queue and sends a new wake message.
    work.swap(posted_);
  }
  for (const auto& run : work) {
    run();
  }
}

void WindowsHostLoop::RunTimer(UINT_PTR timer) {
  // A window timer repeats until killed, and After promises a single run.
  KillTimer(window_, timer);
  const auto found = timers_.find(timer);
  if (found == timers_.end()) {
    return;
  }
  // Moved out and erased before it runs, since the function may call After and change timers_.
  const std::function<void()> run = std::move(found->second);
  timers_.erase(found);
  run();
}

LRESULT CALLBACK WindowsHostLoop::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* loop = reinterpret_cast<WindowsHostLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop != nullptr && message == kPostedMessage) {
    loop->RunPosted();
    return 0;
  }
  if (loop != nullptr && message == WM_TIMER) {
    loop->RunTimer(static_cast<UINT_PTR>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
