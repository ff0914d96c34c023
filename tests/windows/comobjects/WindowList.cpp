/*
 * Lists the visible test browser windows of the desktop and hands them out by index as
 * BrowserWindow objects. Browsers finds the windows and puts them in the order their processes
 * started. get_Count takes a fresh snapshot and Item reads from it, so indexes keep their meaning
 * between two counts even while windows open or close.
 */
#include "WindowList.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "BrowserWindow.h"
#include "TestBrowser.h"

namespace {

// When the window's process started, in the system's file time; 0 where it cannot be read.
std::uint64_t Started(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) {
    return 0;
  }
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  const bool read = GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
  CloseHandle(process);
  // The two halves make one 64-bit number that sorts by time: high 1 and low 5 give 4294967301.
  return read ? (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime : 0;
}

BOOL CALLBACK CollectBrowser(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  if (IsWindowVisible(window) && GetClassNameW(window, name, 64) > 0 &&
      lstrcmpW(name, kBrowserClass) == 0) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  // TRUE keeps EnumWindows going whether or not this window was taken.
  return TRUE;
}

std::vector<HWND> Browsers() {
  std::vector<HWND> windows;
  EnumWindows(CollectBrowser, reinterpret_cast<LPARAM>(&windows));
  std::vector<std::pair<std::uint64_t, HWND>> ordered;
  for (HWND window : windows) {
    ordered.emplace_back(Started(window), window);
  }
  // EnumWindows follows the stacking order, which changes with the focus; sorting by start time
  // keeps indexes steady. Equal times fall back to the handle, and windows with an unreadable time
  // (0) come first.
  std::sort(ordered.begin(), ordered.end());
  std::vector<HWND> result;
  for (const auto& [started, window] : ordered) {
    result.push_back(window);
  }
  return result;
}

}  // namespace

HRESULT WindowList::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
      IsEqualIID(id, IID_IShellWindows)) {
    *object = static_cast<IShellWindows*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG WindowList::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG WindowList::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT WindowList::get_Count(LONG* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  windows_ = Browsers();
  listed_ = true;
  *count = static_cast<LONG>(windows_.size());
  return S_OK;
}

HRESULT WindowList::Item(VARIANT index, IDispatch** folder) {
  if (folder == nullptr) {
    return E_POINTER;
  }
  *folder = nullptr;
  if (V_VT(&index) != VT_I4) {
    return E_INVALIDARG;
  }
  // A caller that never asked for the count still gets a list, taken once and kept until the next
  // get_Count.
  if (!listed_) {
    windows_ = Browsers();
    listed_ = true;
  }
  const LONG at = V_I4(&index);
  if (at < 0 || static_cast<std::size_t>(at) >= windows_.size()) {
    // An index outside the list is no error: with two windows, index 2 gives S_FALSE and a null
    // folder.
    return S_FALSE;
  }
  *folder = new BrowserWindow(windows_[static_cast<std::size_t>(at)]);
  // The object starts with one reference, which passes to the caller.
  return S_OK;
}
