/*
 * Makes a class factory and a window class available in the process, then creates windows of that
 * class on request. The destructor withdraws the factory first, so that no new activation finds it
 * while the windows AddWindow has collected are being destroyed.
 */
#include "ShellWindowsServer.h"

#include <exdisp.h>

#include "CodePage.h"
#include "ShellWindowsFactory.h"
#include "TestBrowser.h"

ShellWindowsServer::ShellWindowsServer() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kBrowserClass;
  // The class outlives this object, so a later server's call fails as a duplicate and its windows
  // use the class already there.
  RegisterClassExW(&windowClass);
  registered_ =
      SUCCEEDED(CoRegisterClassObject(CLSID_ShellWindows, &ShellWindowsFactory::Instance(),
                                      CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration_));
}

ShellWindowsServer::~ShellWindowsServer() {
  if (registered_) {
    CoRevokeClassObject(registration_);
  }
  for (HWND window : windows_) {
    DestroyWindow(window);
  }
}

HWND ShellWindowsServer::AddWindow(const std::string& address) {
  const std::u16string caption = AnsiToWide(address);
  HWND window = CreateWindowExW(0, kBrowserClass, reinterpret_cast<const wchar_t*>(caption.c_str()),
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  windows_.push_back(window);
  return window;
}
