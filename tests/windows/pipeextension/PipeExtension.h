#pragma once

#include <windows.h>
// clang-format off
#include <exdisp.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <string>

#include "Json.h"

// kafran-host.exe as a process of the test's own, with the test in the extension's place
// on its standard input and output, and its windows found in the Running Object Table.
// The host's tests and the tests' scripted browser share it; what fails to work at all
// (no pipe, no host) throws std::runtime_error.
class PipeExtension {
 public:
  // The arguments Chrome and Edge give the host on Windows.
  static std::wstring ChromiumArguments();
  // The arguments Firefox gives it.
  static std::wstring FirefoxArguments();

  // Starts the host (KAFRAN_HOST_EXE in the environment) with the arguments.
  explicit PipeExtension(const std::wstring& arguments = ChromiumArguments());
  // Closes the host's input, as a browser that quits does, and waits for it to end.
  ~PipeExtension();

  PipeExtension(const PipeExtension&) = delete;
  PipeExtension& operator=(const PipeExtension&) = delete;

  // Ample for Wine to start the host and answer on a loaded machine.
  static constexpr std::chrono::seconds kWait{30};

  // One message as the browser frames it.
  void Send(const std::string& json);
  // The host's next command; null when none comes within the wait or the host has ended.
  Json NextCommand(std::chrono::milliseconds wait = kWait);
  void Answer(const Json& command, const Json& result);
  void Refuse(const Json& command, const std::string& reason);

  // Closes the host's input and waits for the host to end; its exit code, or -1.
  int CloseAndWait();

  // The name in the Running Object Table of the host's serial-th window, from 1.
  std::wstring WindowName(int serial) const;
  // That window's object, once it is in the table; null when it does not come.
  IWebBrowser2* Window(int serial) const;
  // What the host's own object in the table answers for LastFocused; 0 when it cannot
  // be asked.
  std::uint64_t LastFocused() const;
  // The browser's window with id 1 takes the focus and gives it up again, once the clock has
  // passed the time given: the host's LastFocused once it shows a later time, 0 when it
  // does not within the wait.
  std::uint64_t TakeFocusAfter(std::uint64_t time);

  // The time of last change the table holds for a name, in FILETIME units; 0 for none.
  static std::uint64_t ChangeTime(const std::wstring& name);
  // Whether the table lists a name.
  static bool Listed(const std::wstring& name);
  // Starts the service that keeps the table (RpcSs) and waits until it runs. Wine starts
  // it on a process's first use of the table, but a fresh prefix keeps its service
  // manager locked for a while after it boots, and a process whose first use failed never
  // tries again. False when it does not run within a bounded wait.
  static bool StartTable();

 private:
  PROCESS_INFORMATION process_{};
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  std::string received_;
};
