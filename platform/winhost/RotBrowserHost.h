#pragma once

#include <objidl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "HostCaller.h"
#include "HostSession.h"
#include "StdioPort.h"
#include "WindowCommands.h"
#include "WindowsHostLoop.h"

class ComBrowserWindow;

// The Windows host's side of one browser: the shared model keeps the browser's windows
// and tabs in step with the extension, and this publishes each window in the Running
// Object Table as an IWebBrowser2 object (ComBrowserWindow) under the item moniker
// "!Kafran.Browser.<host's process id>.<n>", n counted from 1 in the order the browser
// created the windows, and revokes it when the window closes or the host ends. Each
// window also has a hidden window of the host's own, its HWND, on which the close message
// (WM_SYSCOMMAND with SC_CLOSE) closes the browser's window.
//
// How a call reaches the browser: Kafran's call arrives on one of COM's RPC threads (the
// host runs in the multithreaded apartment), which posts the work to the loop's thread,
// where the model lives, and waits for the answer; the loop sends the command to the
// extension, and the extension's answer (or the model's time-out) completes the call. The
// wait is bounded, so that a call never outlasts Kafran's five seconds.
class RotBrowserHost {
 public:
  // What one call to a window came to, for its COM method.
  struct Result {
    HRESULT code = S_OK;
    // For a failure, the Polish sentence for IErrorInfo.
    std::string text;
    WindowCommands::Rectangle frame;
    std::string address;
  };
  using Finish = std::function<void(Result result)>;
  using Operation = std::function<void(WindowCommands& window, const Finish& finish)>;

  // The prefix of every window's name in the Running Object Table.
  static constexpr wchar_t kNamePrefix[] = L"Kafran.Browser.";
  // How long an RPC thread waits for the loop: the model's own bound, and a little.
  static constexpr int kCallMilliseconds = CommandChannel::kAnswerMilliseconds + 400;

  RotBrowserHost(WindowsHostLoop& loop, HostCaller caller);
  ~RotBrowserHost();

  RotBrowserHost(const RotBrowserHost&) = delete;
  RotBrowserHost& operator=(const RotBrowserHost&) = delete;

  // Takes the Running Object Table and starts reading the browser; false with the reason.
  bool Start(std::string* error);

  const std::string& Title() const { return caller_.title; }
  HostSession& Session() { return session_; }

  // Runs the operation on the loop's thread on the window and waits for its finish;
  // called on an RPC thread. A window that has gone answers "gone".
  Result Call(int windowId, Operation operation);
  static Result ResultOf(const WindowCommands::Outcome& outcome);

 private:
  struct Published {
    std::unique_ptr<WindowCommands> commands;
    HWND handle = nullptr;
    ComBrowserWindow* object = nullptr;
    DWORD cookie = 0;
  };

  bool Publish(int windowId);
  void Withdraw(int windowId);
  void End();
  static LRESULT CALLBACK HandleProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  WindowsHostLoop& loop_;
  HostCaller caller_;
  StdioPort port_;
  HostSession session_;
  IRunningObjectTable* table_ = nullptr;
  std::unordered_map<int, Published> windows_;
  std::unordered_map<HWND, int> handles_;
  unsigned serial_ = 0;
};
