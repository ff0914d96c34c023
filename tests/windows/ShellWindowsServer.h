#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"

// The tests' ShellWindows (comobjects/WindowList), registered in this process for
// CLSID_ShellWindows while the object lives, so that the real CoCreateInstance finds it
// before the system's own; it lists the test browser windows that AddWindow makes. Made
// on a thread in a single-threaded apartment, and used there.
class ShellWindowsServer {
 public:
  ShellWindowsServer();
  ~ShellWindowsServer();
  ShellWindowsServer(const ShellWindowsServer&) = delete;
  ShellWindowsServer& operator=(const ShellWindowsServer&) = delete;

  bool Registered() const { return registered_; }

  // A shown window of the test browser's class, showing the address; it lives as long
  // as this object.
  HWND AddWindow(const std::string& address);

 private:
  bool registered_ = false;
  DWORD registration_ = 0;
  std::vector<HWND> windows_;
};
