// A browser with the Kafran extension for the end-to-end test of kafran.exe under Wine,
// with no real browser: it starts kafran-host.exe (KAFRAN_HOST_EXE) as the browser does
// and plays the browser and its extension on the host's pipes.
//   scripted-browser.exe chromium|firefox <state file> [--focused]
//                        [<address> <left> <top> <width> <height>]...
// one group of five for each window open at start; with --focused the first of them has
// the focus. It ends when its last window closes (status 0), or when the host ends or
// does not publish the windows (status 1); bad arguments give status 2.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "SimulatedBrowser.h"

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> given(arguments, arguments + count);
  LocalFree(arguments);
  std::size_t next = 3;
  const bool focused = given.size() > next && given[next] == L"--focused";
  next += focused ? 1 : 0;
  if (given.size() < 3 || (given[1] != L"chromium" && given[1] != L"firefox") ||
      (given.size() - next) % 5 != 0) {
    std::fprintf(stderr,
                 "usage: scripted-browser chromium|firefox <state file> [--focused] "
                 "[<address> <left> <top> <width> <height>]...\n");
    return 2;
  }
  std::vector<SimulatedBrowser::Window> windows;
  for (; next < given.size(); next += 5) {
    windows.push_back({0, Utf8(given[next].c_str()), _wtoi(given[next + 1].c_str()),
                       _wtoi(given[next + 2].c_str()), _wtoi(given[next + 3].c_str()),
                       _wtoi(given[next + 4].c_str())});
  }
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  try {
    SimulatedBrowser browser(Utf8(given[1].c_str()), given[2], std::move(windows));
    if (!browser.Start(focused)) {
      std::fprintf(stderr, "scripted-browser: the host did not publish the windows\n");
      return 1;
    }
    return browser.Serve() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "scripted-browser: %s\n", error.what());
    return 1;
  }
}
