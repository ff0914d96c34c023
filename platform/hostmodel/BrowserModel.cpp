#include "BrowserModel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "BrowserAddresses.h"

namespace {

// Whether the address reads as blank, by the rules every process that serves a real
// browser's windows shares. The blank pages are ASCII, so an address with any other byte
// is none of them.
bool ReadsAsBlank(std::string_view address) {
  std::u16string wide;
  wide.reserve(address.size());
  for (const char byte : address) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return false;
    }
    wide += static_cast<char16_t>(byte);
  }
  return ::ReadsAsBlank(wide);
}

// The address a tab report gives: the committed one, or while there is none yet, the one
// on its way.
const std::string& AddressIn(const Json& tab) {
  // The reference points into the report or at a shared empty string, so it must not be kept
  // longer than the report.
  const std::string& url = tab["url"].StringOr();
  return url.empty() ? tab["pendingUrl"].StringOr() : url;
}

// Gives -1 for an id that is missing or is not a whole number in int's range.
int IdIn(const Json& object, std::string_view key) {
  return object[key].IntOr(-1);
}

}  // namespace

BrowserModel::BrowserModel(HostLoop& loop, Listener listener)
    : loop_(loop), listener_(std::move(listener)) {}

BrowserModel::~BrowserModel() {
  *alive_ = false;
}

void BrowserModel::TakeEvent(const std::string& event, const Json& message) {
  const int windowId = IdIn(message, "windowId");
  const int tabId = IdIn(message, "tabId");
  if (event == "windows") {
    std::vector<const Json*> windows;
    for (const Json& window : message["windows"].Items()) {
      windows.push_back(&window);
    }
    // Window ids grow in the order the browser created the windows.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Json* a, const Json* b) { return IdIn(*a, "id") < IdIn(*b, "id"); });
    for (const Json* window : windows) {
      AddWindow(*window);
    }
  } else if (event == "windowCreated") {
    AddWindow(message["window"]);
  } else if (event == "windowRemoved") {
    Forget(windowId);
  } else if (event == "focusChanged") {
    FocusChanged(windowId);
  } else if (event == "tabCreated" || event == "tabUpdated") {
    TakeTab(message["tab"], std::nullopt);
    JoinOnceItHasATab(IdIn(message["tab"], "windowId"));
  } else if (event == "tabActivated") {
    Activate(windowId, tabId);
    JoinOnceItHasATab(windowId);
  } else if (event == "tabRemoved") {
    RemoveTab(tabId);
  } else if (event == "tabDetached" || event == "tabAttached") {
    if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
      MoveTab(tabId, tab->second, event == "tabDetached" ? -1 : windowId);
    }
    JoinOnceItHasATab(windowId);
  }
}

void BrowserModel::AddWindow(const Json& window) {
  const int windowId = IdIn(window, "id");
  if (windowId < 0) {
    return;
  }
  if (window["focused"].BoolOr(false)) {
    FocusChanged(windowId);
  }
  TakeWindowReport(window);
  if (Has(windowId)) {
    return;
  }
  if (waitingForTab_.contains(windowId)) {
    JoinOnceItHasATab(windowId);
    return;
  }
  if (!activeIn_.contains(windowId)) {
    // The browsers report a new window before its first tab: on the bus it would read an
    // empty address until the tab came, and be passed over as not blank.
    waitingForTab_.insert(windowId);
    loop_.After(kTabWaitMilliseconds, [this, alive = alive_, windowId] {
      if (*alive && waitingForTab_.erase(windowId) != 0) {
        Join(windowId);
      }
    });
    return;
  }
  Join(windowId);
}

void BrowserModel::Join(int windowId) {
  if (!listener_.added(windowId)) {
    return;
  }
  windows_.push_back(windowId);
  windowIds_.insert(windowId);
}

void BrowserModel::JoinOnceItHasATab(int windowId) {
  if (activeIn_.contains(windowId) && waitingForTab_.erase(windowId) != 0) {
    Join(windowId);
  }
}

void BrowserModel::Forget(int windowId) {
  waitingForTab_.erase(windowId);
  if (!Has(windowId)) {
    return;
  }
  windows_.erase(std::find(windows_.begin(), windows_.end(), windowId));
  windowIds_.erase(windowId);
  if (const auto tabs = tabsIn_.find(windowId); tabs != tabsIn_.end()) {
    for (const int tabId : tabs->second) {
      tabs_.erase(tabId);
    }
    tabsIn_.erase(tabs);
  }
  activeIn_.erase(windowId);
  listener_.removed(windowId);
}

void BrowserModel::TakeWindowReport(const Json& window) {
  if (!window.Has("tabs")) {
    return;
  }
  const int windowId = IdIn(window, "id");
  std::unordered_set<int> reported;
  for (const Json& tab : window["tabs"].Items()) {
    TakeTab(tab, windowId);
    reported.insert(IdIn(tab, "id"));
  }
  // A full report: tabs it does not name have left the window.
  std::vector<int> gone;
  if (const auto tabs = tabsIn_.find(windowId); tabs != tabsIn_.end()) {
    for (const int tabId : tabs->second) {
      if (!reported.contains(tabId)) {
        gone.push_back(tabId);
      }
    }
  }
  // Removed in a second pass, because RemoveTab erases from the very set walked above.
  for (const int tabId : gone) {
    RemoveTab(tabId);
  }
}

// Creates the tab on first sight, places it, then settles its address and whether it is active. A
// window given by the caller wins over the report's own windowId; with neither, the tab stays
// where it was.
void BrowserModel::TakeTab(const Json& report, std::optional<int> windowId) {
  const int tabId = IdIn(report, "id");
  if (tabId < 0) {
    return;
  }
  Tab& tab = tabs_[tabId];
  if (!windowId && report.Has("windowId")) {
    windowId = IdIn(report, "windowId");
  }
  if (windowId) {
    MoveTab(tabId, tab, *windowId);
  }
  const std::string& address = AddressIn(report);
  // While a tab sent to page X still reports about:blank, navigatingTo stays X and AddressOf
  // answers X. The first address that is not blank ends the wait, even if it is not X, as after a
  // redirect.
  if (!tab.navigatingTo.empty() && ReadsAsBlank(address)) {
    // The blank page the tab leaves, reported before the new one has come.
  } else {
    tab.navigatingTo.clear();
    tab.address = address;
  }
  if (report["active"].BoolOr(false)) {
    Activate(tab.windowId, tabId);
  }
}

// Takes the tab out of its old window's records, then enters it in the new one. A windowId of -1
// means no window on either side. A move to the same window returns early, so an active tab stays
// active.
void BrowserModel::MoveTab(int tabId, Tab& tab, int windowId) {
  if (tab.windowId == windowId) {
    return;
  }
  if (const auto tabs = tabsIn_.find(tab.windowId); tabs != tabsIn_.end()) {
    tabs->second.erase(tabId);
    if (tabs->second.empty()) {
      tabsIn_.erase(tabs);
    }
  }
  // A tab that leaves its window is no longer what that window shows.
  if (const auto active = activeIn_.find(tab.windowId);
      active != activeIn_.end() && active->second == tabId) {
    activeIn_.erase(active);
  }
  tab.windowId = windowId;
  if (windowId >= 0) {
    tabsIn_[windowId].insert(tabId);
  }
}

void BrowserModel::RemoveTab(int tabId) {
  const auto tab = tabs_.find(tabId);
  if (tab == tabs_.end()) {
    return;
  }
  // Moving to -1 first clears the tab from tabsIn_ and activeIn_; otherwise activeIn_ could name
  // an erased tab and the at() in AddressOf would throw.
  MoveTab(tabId, tab->second, -1);
  tabs_.erase(tab);
}

void BrowserModel::Activate(int windowId, int tabId) {
  // Cleared even when the new tab is unknown: the window then has no address rather than that of a
  // tab it no longer shows.
  activeIn_.erase(windowId);
  const auto tab = tabs_.find(tabId);
  if (tab == tabs_.end() || windowId < 0) {
    return;
  }
  // The activation may come before the tab was placed in this window; the move keeps the active
  // tab one of the window's own.
  MoveTab(tabId, tab->second, windowId);
  activeIn_[windowId] = tabId;
}

std::optional<int> BrowserModel::ActiveTabOf(int windowId) const {
  const auto active = activeIn_.find(windowId);
  if (active == activeIn_.end()) {
    return std::nullopt;
  }
  return active->second;
}

std::string BrowserModel::AddressOf(int windowId) const {
  const std::optional<int> active = ActiveTabOf(windowId);
  if (!active) {
    return std::string();
  }
  const Tab& tab = tabs_.at(*active);
  const std::string& address = tab.navigatingTo.empty() ? tab.address : tab.navigatingTo;
  return ReadsAsBlank(address) ? std::string("about:blank") : address;
}

void BrowserModel::NavigatingTo(int tabId, const std::string& address) {
  if (const auto tab = tabs_.find(tabId); tab != tabs_.end()) {
    tab->second.navigatingTo = address;
  }
}

// Gaining and losing the focus both store the time. After a loss at 5000, LastFocused goes on
// answering 5000; while the focus is held it answers the current time instead.
void BrowserModel::FocusChanged(int windowId) {
  focused_ = windowId >= 0;
  lastFocused_ = loop_.Now();
}

std::uint64_t BrowserModel::LastFocused() const {
  return focused_ ? loop_.Now() : lastFocused_;
}
