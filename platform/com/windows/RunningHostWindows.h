#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include <vector>

// The browser windows that Kafran's hosts publish in the Running Object Table
// (RunningObjectNames.h), each as its IWebBrowser2, in the collection's order: the hosts
// in the order their processes started, each host's windows by their serial. An entry
// whose host or window went while the table was read is left out, as is an object that is
// not a browser window; with no service keeping the table there are none. Raises
// EOleSysError when the table cannot be read otherwise, or an object fails otherwise.
std::vector<Microsoft::WRL::ComPtr<::IWebBrowser2>> RunningHostWindows();
