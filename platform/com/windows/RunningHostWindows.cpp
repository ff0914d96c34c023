#include "RunningHostWindows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "OleCheck.h"
#include "RunningObjectNames.h"
#include "WindowCallCheck.h"

namespace {

using Microsoft::WRL::ComPtr;

struct Entry {
  std::uint64_t started;
  HostWindowName name;
  ComPtr<IMoniker> moniker;
};

// When the process started, in the system's file time; a process that cannot be asked
// (it has ended) sorts last.
std::uint64_t Started(std::uint32_t processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  const bool read = GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
  CloseHandle(process);
  if (!read) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// The table's entries that name a host's window, in the collection's order, each once.
std::vector<Entry> HostEntries(IRunningObjectTable& table) {
  ComPtr<IEnumMoniker> monikers;
  const HRESULT listed = table.EnumRunning(monikers.GetAddressOf());
  // No service keeps the table (Wine starts it on first use), so no host has published.
  if (listed == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) {
    return {};
  }
  OleCheck(listed);
  ComPtr<IBindCtx> context;
  OleCheck(CreateBindCtx(0, context.GetAddressOf()));
  std::vector<Entry> entries;
  std::map<std::uint32_t, std::uint64_t> startOf;
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    LPOLESTR displayName = nullptr;
    if (FAILED(moniker->GetDisplayName(context.Get(), nullptr, &displayName)) ||
        displayName == nullptr) {
      continue;
    }
    const auto name = ParseHostWindowDisplayName(reinterpret_cast<const char16_t*>(displayName));
    CoTaskMemFree(displayName);
    if (!name) {
      continue;
    }
    const auto [known, added] = startOf.try_emplace(name->processId, 0);
    if (added) {
      known->second = Started(name->processId);
    }
    entries.push_back({known->second, *name, moniker});
  }
  const auto key = [](const Entry& entry) {
    return std::tuple(entry.started, entry.name.processId, entry.name.serial);
  };
  std::sort(entries.begin(), entries.end(),
            [&key](const Entry& left, const Entry& right) { return key(left) < key(right); });
  // A name registered twice is still one window.
  entries.erase(
      std::unique(entries.begin(), entries.end(),
                  [](const Entry& left, const Entry& right) { return left.name == right.name; }),
      entries.end());
  return entries;
}

}  // namespace

std::vector<ComPtr<::IWebBrowser2>> RunningHostWindows() {
  ComPtr<IRunningObjectTable> table;
  OleCheck(GetRunningObjectTable(0, table.GetAddressOf()));
  std::vector<ComPtr<::IWebBrowser2>> windows;
  for (const Entry& entry : HostEntries(*table.Get())) {
    ComPtr<::IUnknown> object;
    const HRESULT found = table->GetObject(entry.moniker.Get(), object.GetAddressOf());
    // Revoked since the walk, or its host has ended.
    if (found == MK_E_UNAVAILABLE || IsWindowGone(found)) {
      continue;
    }
    OleCheck(found);
    ComPtr<::IWebBrowser2> browser;
    const HRESULT asked = object.As(&browser);
    if (asked == E_NOINTERFACE || IsWindowGone(asked)) {
      continue;
    }
    OleCheck(asked);
    windows.push_back(std::move(browser));
  }
  return windows;
}
