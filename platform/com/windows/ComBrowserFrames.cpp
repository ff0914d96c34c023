#include "BrowserFrames.h"

// A COM call returns only with its result, so the windows are read one after another.
void ReadBrowserFrames(const std::vector<InterfacePtr<IWebBrowser2>>& windows,
                       const std::function<void(const BrowserFrame&)>& onFrame) {
  for (const InterfacePtr<IWebBrowser2>& window : windows) {
    onFrame(ReadBrowserFrame(*window));
  }
}
