// A small browser window for the tests, installed in the tests' Wine prefix as Internet
// Explorer:  iexplore.exe <address> [<left> <top> <width> <height>]
// It shows the address in its caption and its address bar, has a tool bar and a status
// bar, closes as any window does (WM_SYSCOMMAND with SC_CLOSE), and opens without taking
// the focus when started so (SW_SHOWNOACTIVATE). Navigating is setting its caption
// (WM_SETTEXT). Where the environment names a folder (KAFRAN_TEST_BROWSERS), it writes its
// state there, on every change, into a file named after its process id:
//   <address> <left> <top> <width> <height> <address bar> <status bar> <tool bar>
// with the window's real rectangle and 1 or 0 for each bar; the file goes with the window.
#include "TestBrowser.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "HostHandOff.h"

namespace {

std::wstring StateFile() {
  wchar_t folder[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"KAFRAN_TEST_BROWSERS", folder, MAX_PATH) == 0) {
    return {};
  }
  return std::wstring(folder) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

std::wstring Caption(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool BarShown(HWND window, int bar) {
  return IsWindowVisible(GetDlgItem(window, bar)) != FALSE;
}

void WriteState(HWND window) {
  const std::wstring file = StateFile();
  if (file.empty()) {
    return;
  }
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const std::wstring line = Caption(window) + L" " + std::to_wstring(bounds.left) + L" " +
                            std::to_wstring(bounds.top) + L" " +
                            std::to_wstring(bounds.right - bounds.left) + L" " +
                            std::to_wstring(bounds.bottom - bounds.top) + L" " +
                            (BarShown(window, kAddressBar) ? L"1" : L"0") + L" " +
                            (BarShown(window, kStatusBar) ? L"1" : L"0") + L" " +
                            (BarShown(window, kToolBar) ? L"1" : L"0") + L"\n";
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  // Written beside and moved in place, so that a reader never sees half a line.
  const std::wstring temporary = file + L".new";
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(handle);
  MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The tool bar on top, the address bar under it, the status bar at the bottom; hidden bars
// give their room to the page.
void LayOut(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  int top = 0;
  for (const int bar : {kToolBar, kAddressBar}) {
    if (BarShown(window, bar)) {
      MoveWindow(GetDlgItem(window, bar), 0, top, area.right, 22, TRUE);
      top += 22;
    }
  }
  MoveWindow(GetDlgItem(window, kStatusBar), 0, area.bottom - 20, area.right, 20, TRUE);
}

LRESULT CALLBACK BrowserProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      HINSTANCE instance = create->hInstance;
      CreateWindowExW(0, L"STATIC", L"Plik  Edycja  Widok  Ulubione", WS_CHILD | WS_VISIBLE, 0, 0,
                      0, 0, window, reinterpret_cast<HMENU>(kToolBar), instance, nullptr);
      CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", create->lpszName,
                      WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_READONLY, 0, 0, 0, 0, window,
                      reinterpret_cast<HMENU>(kAddressBar), instance, nullptr);
      CreateWindowExW(0, L"STATIC", L"Gotowe", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                      reinterpret_cast<HMENU>(kStatusBar), instance, nullptr);
      return 0;
    }
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      SetDlgItemTextW(window, kAddressBar, reinterpret_cast<const wchar_t*>(lParam));
      WriteState(window);
      return result;
    }
    case kGetBarMessage:
      return BarShown(window, static_cast<int>(wParam)) ? 1 : 0;
    case kSetBarMessage:
      ShowWindow(GetDlgItem(window, static_cast<int>(wParam)), lParam != 0 ? SW_SHOW : SW_HIDE);
      LayOut(window);
      WriteState(window);
      return 0;
    case WM_SIZE:
      LayOut(window);
      return 0;
    case WM_WINDOWPOSCHANGED:
      WriteState(window);
      break;
    case WM_DESTROY:
      if (const std::wstring file = StateFile(); !file.empty()) {
        DeleteFileW(file.c_str());
      }
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring address = count > 1 ? arguments[1] : L"about:blank";
  int bounds[4] = {static_cast<int>(CW_USEDEFAULT), static_cast<int>(CW_USEDEFAULT), 640, 480};
  if (count == 6) {
    for (int i = 0; i < 4; ++i) {
      bounds[i] = _wtoi(arguments[i + 2]);
    }
  }
  LocalFree(arguments);
  // Where the Kafran extension's host runs, the browser that had the focus last opens the
  // window, as Internet Explorer's launcher does on the Linux side.
  const HostHandOff handOff = HostHandOff::OpenWindow(
      std::u16string_view(reinterpret_cast<const char16_t*>(address.data()), address.size()));
  if (handOff.outcome == HostHandOff::Outcome::Opened) {
    return 0;
  }
  if (handOff.outcome == HostHandOff::Outcome::Refused) {
    std::fprintf(stderr, "iexplore: %s\n", handOff.reason.c_str());
    return 1;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = BrowserProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  windowClass.lpszClassName = kBrowserClass;
  RegisterClassExW(&windowClass);
  HWND window =
      CreateWindowExW(0, kBrowserClass, address.c_str(), WS_OVERLAPPEDWINDOW, bounds[0], bounds[1],
                      bounds[2], bounds[3], nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  // As the starter asked (SW_SHOWNOACTIVATE from Kafran), or shown as usual. Windows
  // takes SW_SHOWDEFAULT as the starter's show state; Wine 8 shows the window active
  // instead, so the state is read and passed on here.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  ShowWindow(window,
             (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT);
  WriteState(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
