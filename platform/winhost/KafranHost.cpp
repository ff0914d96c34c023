// kafran-host.exe: the native-messaging host of the Kafran extension on Windows. Edge,
// Chrome or Firefox starts it for the extension and talks to it over standard input and
// output; it publishes each of the browser's windows in the Running Object Table as an
// IWebBrowser2 object that Kafran lists, saves and arranges. It ends when the browser
// closes its end; a browser that ends it instead (through its job object) leaves nothing
// behind, since the table drops the entries of a process that has gone.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostCaller.h"
#include "HostNames.h"
#include "RotBrowserHost.h"
#include "WideText.h"
#include "WindowsHostLoop.h"

namespace {

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> all;
  for (int i = 0; arguments != nullptr && i < count; ++i) {
    all.push_back(Utf8FromWide(arguments[i], wcslen(arguments[i])));
  }
  LocalFree(arguments);
  return all;
}

}  // namespace

int main() {
  const std::optional<HostCaller> caller = HostCaller::Of(Arguments());
  if (!caller) {
    std::fprintf(stderr,
                 "kafran-host: Edge, Chrome or Firefox starts this program for the Kafran "
                 "extension (%s or %s), and no one else may\n",
                 kFirefoxExtensionId, kChromiumExtensionOrigin);
    return 2;
  }
  // Kafran's calls arrive on COM's own threads, and wait there, while this thread runs
  // the model; none waits for another.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    std::fprintf(stderr, "kafran-host: COM did not start\n");
    return 1;
  }
  int code = 0;
  {
    WindowsHostLoop loop;
    RotBrowserHost host(loop, *caller);
    std::string error;
    if (host.Start(&error)) {
      loop.Run();
    } else {
      std::fprintf(stderr, "kafran-host: no window can be shown to Kafran: %s\n", error.c_str());
      code = 1;
    }
  }
  CoUninitialize();
  std::fflush(stderr);
  // The reader and the writer may still wait on the browser's pipes.
  ExitProcess(static_cast<UINT>(code));
}
