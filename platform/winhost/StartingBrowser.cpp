/*
 * Names the browser by taking one snapshot of the running processes and climbing from the host
 * through parent ids until a known program name turns up.
 */
#include "StartingBrowser.h"

#include <windows.h>
// clang-format off
#include <tlhelp32.h>
// clang-format on

#include <unordered_map>

namespace {

struct ProcessEntry {
  DWORD parent = 0;
  std::wstring program;
};

// A browser's own process sits at most this many steps above the host.
constexpr int kStepsUp = 4;

}  // namespace

// With host, cmd.exe and msedge.exe in a chain, step 0 reaches cmd.exe and step 1 returns "Edge".
// A failed snapshot, a parent missing from it or four steps without a match give "Chromium".
std::string StartingChromiumBrowser() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    return "Chromium";
  }
  std::unordered_map<DWORD, ProcessEntry> processes;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    processes[entry.th32ProcessID] = {entry.th32ParentProcessID, entry.szExeFile};
  }
  CloseHandle(snapshot);
  DWORD process = GetCurrentProcessId();
  for (int step = 0; step < kStepsUp; ++step) {
    const auto found = processes.find(process);
    // A process listed as its own parent would otherwise use up the remaining steps on itself.
    if (found == processes.end() || found->second.parent == process) {
      break;
    }
    process = found->second.parent;
    const auto parent = processes.find(process);
    if (parent == processes.end()) {
      break;
    }
    if (lstrcmpiW(parent->second.program.c_str(), L"msedge.exe") == 0) {
      return "Edge";
    }
    if (lstrcmpiW(parent->second.program.c_str(), L"chrome.exe") == 0) {
      return "Chrome";
    }
  }
  return "Chromium";
}
