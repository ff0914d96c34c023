/*
 * Runs a helper process that publishes browser windows and holds it for the object's lifetime. The
 * constructor passes an inheritable event on the command line and returns once that is set; Kill
 * and Ended then work on the process handle, which the destructor closes last.
 */
#include "HostPublisher.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "CodePage.h"

namespace {

std::wstring Wide(const std::string& text) {
  const std::u16string wide = AnsiToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

std::wstring Quoted(const std::wstring& argument) {
  // Nothing is escaped, so the argument must hold no quote and not end in a backslash.
  return L"\"" + argument + L"\"";
}

}  // namespace

HostPublisher::HostPublisher(const std::vector<Window>& windows) {
  const char* program = std::getenv("KAFRAN_PUBLISHER");
  if (program == nullptr) {
    throw std::runtime_error("KAFRAN_PUBLISHER names no publisher");
  }
  // The handle's number is valid in the child only because it is inheritable here and
  // CreateProcessW is told to inherit.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ready = CreateEventW(&inherited, TRUE, FALSE, nullptr);
  if (ready == nullptr) {
    throw std::runtime_error("no event for the publisher");
  }
  std::wstring commandLine =
      Quoted(Wide(program)) + L" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(ready));
  for (const Window& window : windows) {
    commandLine += L" " + std::to_wstring(window.serial) + L" " + Quoted(Wide(window.address)) +
                   L" " + std::to_wstring(window.left) + L" " + std::to_wstring(window.top) + L" " +
                   std::to_wstring(window.width) + L" " + std::to_wstring(window.height);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    CloseHandle(ready);
    throw std::runtime_error("the publisher did not start");
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  // Ready, or ended before it got there; a minute is far beyond a start on a busy machine.
  const HANDLE either[2] = {ready, process_};
  // If both are signalled, the lower index wins, so a helper that published and then ended counts
  // as ready.
  const DWORD woken = WaitForMultipleObjects(2, either, FALSE, 60000);
  CloseHandle(ready);
  if (woken != WAIT_OBJECT_0) {
    // No destructor runs when a constructor raises, so the process is ended and its handle closed
    // here. After a timeout the status is the 9 given by Kill.
    Kill();
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    CloseHandle(process_);
    char code[11];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("the publisher ended (status ") + code +
                             ") or hung before its windows were published");
  }
}

HostPublisher::~HostPublisher() {
  Kill();
  CloseHandle(process_);
}

void HostPublisher::Kill() {
  // A process that has already ended is left alone, which lets the destructor follow an earlier
  // Kill.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 9);
    // TerminateProcess returns before the process is gone, so the wait makes the end certain.
    WaitForSingleObject(process_, INFINITE);
  }
}

bool HostPublisher::Ended(DWORD milliseconds) const {
  return WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}
