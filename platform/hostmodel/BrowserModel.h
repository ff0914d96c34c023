#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HostLoop.h"
#include "Json.h"

// One browser as the extension reports it: its normal windows in the order the browser
// created them, each window's tabs and active tab, tabs dragged between windows, and when
// a window of the browser last had the focus. Every rule about what the extension's
// events mean lives here, for the Linux and the Windows host alike; the hosts only show
// the windows to Kafran.
//
// The extension's events:
//   {"event": "windows", "windows": [W...]}   (first, once connected)
//   {"event": "windowCreated", "window": W}
//   {"event": "windowRemoved", "windowId": n}
//   {"event": "focusChanged", "windowId": n}  (-1: no window of the browser)
//   {"event": "tabCreated" | "tabUpdated", "tab": T}
//   {"event": "tabActivated", "tabId": n, "windowId": n}
//   {"event": "tabRemoved" | "tabDetached", "tabId": n, "windowId": n}
//   {"event": "tabAttached", "tabId": n, "windowId": n}
// where W is {"id", "left", "top", "width", "height", "focused", "tabs": [T...]} (tabs may
// be missing) and T is {"id", "windowId", "active", "url", "pendingUrl"}. Every step
// costs time in proportion to what the event names, never to all the tabs the browser
// has.
class BrowserModel {
 public:
  // How long a new window reported without an active tab waits for one before it joins
  // all the same.
  static constexpr int kTabWaitMilliseconds = 1000;

  struct Listener {
    // A window joined; false when the host could not show it, which leaves it out.
    std::function<bool(int windowId)> added;
    // A window left (closed, or found gone).
    std::function<void(int windowId)> removed;
  };

  BrowserModel(HostLoop& loop, Listener listener);
  ~BrowserModel();

  BrowserModel(const BrowserModel&) = delete;
  BrowserModel& operator=(const BrowserModel&) = delete;

  // Takes one event; one it does not know changes nothing.
  void TakeEvent(const std::string& event, const Json& message);
  // Takes a window the browser reported (W): it joins if it is new, once its active tab is
  // known (at most kTabWaitMilliseconds later), and a report with tabs replaces the tabs it
  // had.
  void AddWindow(const Json& window);
  // Takes the tabs of a window the browser reported in full (W with "tabs"): tabs it does
  // not name have left the window. A report without "tabs" changes nothing.
  void TakeWindowReport(const Json& window);
  // The window is gone: it leaves at once, with its tabs.
  void Forget(int windowId);

  bool Has(int windowId) const { return windowIds_.contains(windowId); }
  // The windows, in the order the browser created them.
  const std::vector<int>& Windows() const { return windows_; }
  // The address the window shows: its active tab's, with the browser's new-tab pages
  // read as about:blank. Empty when it has no active tab (its active tab was dragged away).
  std::string AddressOf(int windowId) const;
  std::optional<int> ActiveTabOf(int windowId) const;
  // The tab was sent to the address: it reads so until the browser reports another.
  void NavigatingTo(int tabId, const std::string& address);
  // When a window of this browser last had the focus, on HostLoop::Now's clock: now while
  // one has it, 0 when none ever had.
  std::uint64_t LastFocused() const;

 private:
  struct Tab {
    int windowId = -1;
    std::string address;
    // The address Navigate2 asked for, shown until the browser reports another one.
    std::string navigatingTo;
  };

  void Join(int windowId);
  // A new window that waited for its active tab joins once it has one.
  void JoinOnceItHasATab(int windowId);
  void TakeTab(const Json& report, std::optional<int> windowId);
  void MoveTab(int tabId, Tab& tab, int windowId);
  void RemoveTab(int tabId);
  void Activate(int windowId, int tabId);
  void FocusChanged(int windowId);

  HostLoop& loop_;
  Listener listener_;
  std::vector<int> windows_;
  std::unordered_set<int> windowIds_;
  // New windows that wait for their active tab before they join.
  std::unordered_set<int> waitingForTab_;
  std::unordered_map<int, Tab> tabs_;
  // Each window's tabs and its active one (a tab of that window), so that no step walks
  // every tab.
  std::unordered_map<int, std::unordered_set<int>> tabsIn_;
  std::unordered_map<int, int> activeIn_;
  bool focused_ = false;
  std::uint64_t lastFocused_ = 0;
  // Waits that end after the model has gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
