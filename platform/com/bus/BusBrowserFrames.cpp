#include "BrowserFrames.h"
#include "BusWebBrowser.h"
#include "FirefoxWithoutHost.h"

namespace {

// How many windows' reads are in flight at once: five each, well within what the bus
// daemon lets one connection await.
constexpr std::size_t kWindowsInFlight = 64;

}  // namespace

void ReadBrowserFrames(const std::vector<InterfacePtr<IWebBrowser2>>& windows,
                       const std::function<void(const BrowserFrame&)>& onFrame) {
  std::size_t next = 0;
  while (next < windows.size()) {
    auto* first = dynamic_cast<BusWebBrowser*>(windows[next].get());
    if (first == nullptr) {
      onFrame(ReadBrowserFrame(*windows[next]));
      ++next;
      continue;
    }
    std::vector<BusWebBrowser*> run;
    for (; next < windows.size() && run.size() < kWindowsInFlight; ++next) {
      auto* window = dynamic_cast<BusWebBrowser*>(windows[next].get());
      if (window == nullptr || !window->SharesConnectionWith(*first)) {
        break;
      }
      run.push_back(window);
    }
    BusWebBrowser::ReadFrames(run, onFrame);
  }
  // Every window on the bus is listed first; a Firefox none of whose windows could be,
  // since it has not loaded the extension, is then named with what to do.
  FirefoxWithoutHost::ForThisProcess().RaiseIfAny();
}
