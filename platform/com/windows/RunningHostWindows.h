#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include <cstdint>
#include <tuple>
#include <vector>

// One host's browser window as the collection holds it: which window (the host's start,
// process id and serial, so that a process id used again is another host) and its object.
struct HostWindow {
  std::tuple<std::uint64_t, std::uint32_t, std::uint64_t> key;
  Microsoft::WRL::ComPtr<::IWebBrowser2> browser;
};

// The browser windows that Kafran's hosts publish in the Running Object Table
// (RunningObjectNames.h), in the collection's order: the hosts in the order their
// processes started, each host's windows by their serial. A window found in known (the
// last walk's) keeps the object it had there, which saves asking the table and the host
// again; a window that left the table is dropped. An entry whose host or window went
// while the table was read is left out, as is an object that is not a browser window;
// with no service keeping the table there are none. Raises EOleSysError when the table
// cannot be read otherwise, or an object fails otherwise.
std::vector<HostWindow> RunningHostWindows(const std::vector<HostWindow>& known);
