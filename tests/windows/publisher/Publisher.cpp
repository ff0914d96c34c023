// A stand-in for a host on Windows, for the tests of Kafran's collection: it publishes one
// browser window per group of arguments in the Running Object Table, as a host does, and
// takes each out when its window closes:
//   publisher.exe <ready event> (<serial> <address> <left> <top> <width> <height>)...
// Each window is a plain top-level window showing the address in its caption, placed at
// the rectangle, served as IWebBrowser2 (BrowserWindow) under the name a host gives its
// window <serial>; other processes reach it through the type library's marshalling, as
// they reach a host's. Once every window is published it sets the event (a handle it
// inherited, in decimal), and it ends when its last window has closed (WM_SYSCOMMAND with
// SC_CLOSE closes one, as Close on its system menu does). A publisher that fails ends with
// the failing HRESULT as its status.
#include <windows.h>
// clang-format off
#include <objbase.h>
// clang-format on

#include <cstdint>
#include <cwchar>
#include <map>
#include <string>

#include "BrowserWindow.h"
#include "RunningObjectNames.h"

namespace {

constexpr const wchar_t* kWindowClass = L"KafranTestPublishedWindow";

// Each published window's registration in the table, by its window.
std::map<HWND, DWORD>& Registrations() {
  static std::map<HWND, DWORD> registrations;
  return registrations;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    const auto found = Registrations().find(window);
    if (found != Registrations().end()) {
      IRunningObjectTable* table = nullptr;
      if (SUCCEEDED(GetRunningObjectTable(0, &table))) {
        table->Revoke(found->second);
        table->Release();
      }
      Registrations().erase(found);
    }
    if (Registrations().empty()) {
      PostQuitMessage(0);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring Wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Publishes one window; the failure of the step that failed.
HRESULT Publish(IRunningObjectTable& table, std::uint64_t serial, const wchar_t* address,
                const int bounds[4]) {
  HWND window = CreateWindowExW(0, kWindowClass, address, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                bounds[0], bounds[1], bounds[2], bounds[3], nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  const std::wstring item =
      Wide(HostWindowItem({static_cast<std::uint32_t>(GetCurrentProcessId()), serial}));
  IMoniker* moniker = nullptr;
  if (const HRESULT made = CreateItemMoniker(L"!", item.c_str(), &moniker); FAILED(made)) {
    return made;
  }
  auto* object = new BrowserWindow(window);
  DWORD registration = 0;
  const HRESULT registered = table.Register(
      ROTFLAGS_REGISTRATIONKEEPSALIVE, static_cast<IWebBrowser2*>(object), moniker, &registration);
  object->Release();
  moniker->Release();
  if (FAILED(registered)) {
    return registered;
  }
  Registrations()[window] = registration;
  return S_OK;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2 || (count - 2) % 6 != 0) {
    return 2;
  }
  auto ready = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(_wtoi64(arguments[1])));
  if (const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(entered)) {
    return static_cast<int>(entered);
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  IRunningObjectTable* table = nullptr;
  if (const HRESULT found = GetRunningObjectTable(0, &table); FAILED(found)) {
    return static_cast<int>(found);
  }
  for (int at = 2; at < count; at += 6) {
    const int bounds[4] = {_wtoi(arguments[at + 2]), _wtoi(arguments[at + 3]),
                           _wtoi(arguments[at + 4]), _wtoi(arguments[at + 5])};
    const HRESULT published = Publish(*table, static_cast<std::uint64_t>(_wtoi64(arguments[at])),
                                      arguments[at + 1], bounds);
    if (FAILED(published)) {
      return static_cast<int>(published);
    }
  }
  table->Release();
  LocalFree(arguments);
  SetEvent(ready);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return 0;
}
