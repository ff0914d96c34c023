/*
 * Mirrors the windows the session reports as COM objects in the Running Object Table and carries
 * calls on those objects back to the browser. The session's added and removed callbacks run
 * Publish and Withdraw, which keep windows_ and handles_ in step. Call posts its work to the loop
 * and blocks on a Waiting until an answer or the time limit. The maps have no lock, so they belong
 * to the loop's thread alone. Start must succeed before any Publish, which uses table_ unchecked.
 */
#include "RotBrowserHost.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "ComBrowserWindow.h"

namespace {

constexpr wchar_t kHandleClass[] = L"KafranHostBrowserWindow";
// The four low bits of a system command belong to the system.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

// One call waiting on an RPC thread for the loop's thread.
class Waiting {
 public:
  // The first result wins and later ones are dropped, so an operation that finishes twice cannot
  // change an answer already given.
  void Finish(RotBrowserHost::Result result) {
    const std::lock_guard lock(mutex_);
    if (!result_) {
      result_ = std::move(result);
      finished_.notify_all();
    }
  }

  std::optional<RotBrowserHost::Result> Wait(int milliseconds) {
    std::unique_lock lock(mutex_);
    finished_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                       [this] { return result_.has_value(); });
    return result_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<RotBrowserHost::Result> result_;
};

}  // namespace

// port_ is built before session_, though its callback uses it; that works because port_ reads
// nothing until Start.
RotBrowserHost::RotBrowserHost(WindowsHostLoop& loop, HostCaller caller)
    : loop_(loop),
      caller_(std::move(caller)),
      port_(
          loop, [this](const Json& message) { session_.Receive(message); }, [this] { End(); }),
      session_(loop,
               [this](std::string frame, std::string* error) {
                 return port_.Write(std::move(frame), error);
               },
               {.added = [this](int windowId) { return Publish(windowId); },
                .removed = [this](int windowId) { Withdraw(windowId); }}) {
  WNDCLASSEXW handleClass{};
  handleClass.cbSize = sizeof handleClass;
  handleClass.lpfnWndProc = &RotBrowserHost::HandleProcedure;
  handleClass.hInstance = GetModuleHandleW(nullptr);
  handleClass.lpszClassName = kHandleClass;
  RegisterClassExW(&handleClass);
}

RotBrowserHost::~RotBrowserHost() {
  End();
  if (table_ != nullptr) {
    table_->Release();
  }
}

bool RotBrowserHost::Start(std::string* error) {
  const HRESULT result = GetRunningObjectTable(0, &table_);
  if (FAILED(result)) {
    char code[64];
    std::snprintf(code, sizeof code, "no Running Object Table (0x%08lX)",
                  static_cast<unsigned long>(result));
    *error = code;
    return false;
  }
  port_.Start();
  return true;
}

bool RotBrowserHost::Publish(int windowId) {
  // The number is used up even if publishing fails, so names are not reused: in process 4120 the
  // first is "!Kafran.Browser.4120.1".
  const unsigned serial = ++serial_;
  // A top-level window, never shown: another process may post to it, which it could not
  // to a message-only one.
  HWND handle = CreateWindowExW(WS_EX_TOOLWINDOW, kHandleClass, L"Kafran", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (handle == nullptr) {
    std::fprintf(stderr, "kafran-host: window %d has no handle (error %lu)\n", windowId,
                 GetLastError());
    return false;
  }
  SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const std::wstring name = std::wstring(kNamePrefix) + std::to_wstring(GetCurrentProcessId()) +
                            L"." + std::to_wstring(serial);
  // This first reference is the host's own, kept in Published until Withdraw releases it; the
  // table's registration holds another.
  auto* object = new ComBrowserWindow(*this, windowId, handle);
  IMoniker* moniker = nullptr;
  DWORD cookie = 0;
  HRESULT result = CreateItemMoniker(L"!", name.c_str(), &moniker);
  if (SUCCEEDED(result)) {
    // The table holds the object for as long as it is registered.
    result = table_->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, static_cast<IWebBrowser2*>(object),
                              moniker, &cookie);
    moniker->Release();
  }
  if (FAILED(result)) {
    std::fprintf(stderr, "kafran-host: window %d is not in the Running Object Table (0x%08lX)\n",
                 windowId, static_cast<unsigned long>(result));
    object->Release();
    DestroyWindow(handle);
    return false;
  }
  // Calls can arrive as soon as Register succeeds, but their work waits in the loop until this
  // function has filled both maps.
  windows_.emplace(windowId, Published{std::make_unique<WindowCommands>(session_, loop_, windowId,
                                                                        caller_.title),
                                       handle, object, cookie});
  handles_.emplace(handle, windowId);
  return true;
}

void RotBrowserHost::Withdraw(int windowId) {
  const auto found = windows_.find(windowId);
  if (found == windows_.end()) {
    return;
  }
  // The entry leaves the maps first, so work that runs later finds no window and answers that it
  // is gone.
  Published published = std::move(found->second);
  windows_.erase(found);
  handles_.erase(published.handle);
  table_->Revoke(published.cookie);
  // Kafran may still hold the object: its calls answer that the window is gone.
  published.object->Release();
  DestroyWindow(published.handle);
}

// Runs when the port ends and again from the destructor, where windows_ is then already empty.
// Withdraw's erase is what ends the loop.
void RotBrowserHost::End() {
  while (!windows_.empty()) {
    Withdraw(windows_.begin()->first);
  }
  loop_.Quit();
}

// The codes keep the cases apart for the caller: gone is 0x80070578 (error 1400), a time-out
// 0x800705B4 (error 1460), a refusal E_FAIL.
RotBrowserHost::Result RotBrowserHost::ResultOf(const WindowCommands::Outcome& outcome) {
  switch (outcome.kind) {
    case WindowCommands::Outcome::Kind::Done:
      return {};
    case WindowCommands::Outcome::Kind::Gone:
      return {HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), outcome.text, {}, {}};
    case WindowCommands::Outcome::Kind::TimedOut:
      return {HRESULT_FROM_WIN32(ERROR_TIMEOUT), outcome.text, {}, {}};
    case WindowCommands::Outcome::Kind::Refused:
      break;
  }
  return {E_FAIL, outcome.text, {}, {}};
}

// Must not be called on the loop's thread, which would then block the very work it waits for. The
// window is looked up only when the work runs, since it may close in between.
RotBrowserHost::Result RotBrowserHost::Call(int windowId, Operation operation) {
  // Shared, because an answer may come after the wait has given up and still needs somewhere to
  // land.
  auto waiting = std::make_shared<Waiting>();
  loop_.Post([this, windowId, operation = std::move(operation), waiting] {
    const auto found = windows_.find(windowId);
    if (found == windows_.end()) {
      waiting->Finish(ResultOf(WindowCommands::Gone()));
      return;
    }
    operation(*found->second.commands,
              [waiting](Result result) { waiting->Finish(std::move(result)); });
  });
  if (std::optional<Result> result = waiting->Wait(kCallMilliseconds)) {
    return std::move(*result);
  }
  return {HRESULT_FROM_WIN32(ERROR_TIMEOUT), caller_.title + " nie odpowiedział w czasie.", {}, {}};
}

LRESULT CALLBACK RotBrowserHost::HandleProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  // Null for messages sent during CreateWindowExW, before Publish has stored the host.
  auto* host = reinterpret_cast<RotBrowserHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (host == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // A wParam of 0xF063, for example, masks to 0xF060, which is SC_CLOSE. The maps keep their
  // entries until Withdraw.
  if (message == WM_SYSCOMMAND) {
    // The window is never shown: of the system's commands only Close means anything.
    if ((wParam & kSystemCommandMask) == SC_CLOSE) {
      if (const auto found = host->handles_.find(window); found != host->handles_.end()) {
        host->windows_.at(found->second).commands->Close();
      }
    }
    return 0;
  }
  // DefWindowProcW would destroy the window here and leave a dead handle in the maps; a published
  // window is destroyed in Withdraw.
  if (message == WM_CLOSE) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
