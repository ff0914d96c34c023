/*
 * Plays the browser's side of the host's pipes from a list of windows held in memory. Start
 * reports the list, waits until the host has published each window and writes the first state
 * file; Serve then takes commands one at a time, and Run changes the list, answers and sends the
 * events that follow. The list is the only record of what is open, so reports, tab numbers and the
 * state file are all made from it. Start has to come before Serve, since the host learns of the
 * initial windows there.
 */
#include "SimulatedBrowser.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <utility>

namespace {

// Tabs are numbered apart from windows, as the browsers do.
int TabOf(int windowId) {
  // Window 3 has tab 30; Run divides by 10 to get from a tab back to its window.
  return windowId * 10;
}

}  // namespace

// Members are initialised in the order the class declares them, so firefox_ is already set when
// extension_ chooses its arguments by it.
SimulatedBrowser::SimulatedBrowser(const std::string& kind, std::wstring stateFile,
                                   std::vector<Window> windows)
    : firefox_(kind == "firefox"),
      stateFile_(std::move(stateFile)),
      windows_(std::move(windows)),
      extension_(firefox_ ? PipeExtension::FirefoxArguments()
                          : PipeExtension::ChromiumArguments()) {
  for (Window& window : windows_) {
    // Replaces whatever id the caller gave: the windows get 1, 2, 3 in their order, and later ones
    // go on from there.
    window.id = nextId_++;
  }
}

Json SimulatedBrowser::TabReport(const Window& window) {
  return Json{{"id", TabOf(window.id)},
              {"windowId", window.id},
              {"active", true},
              {"url", window.address},
              {"pendingUrl", ""}};
}

Json SimulatedBrowser::Report(const Window& window) const {
  return Json{{"id", window.id},         {"left", window.left},
              {"top", window.top},       {"width", window.width},
              {"height", window.height}, {"focused", false},
              {"state", "normal"},       {"tabs", Json::Array{TabReport(window)}}};
}

SimulatedBrowser::Window* SimulatedBrowser::Find(int windowId) {
  const auto found =
      std::find_if(windows_.begin(), windows_.end(),
                   [windowId](const Window& window) { return window.id == windowId; });
  // The pointer goes into windows_, so it holds only until a window is added or erased.
  return found != windows_.end() ? &*found : nullptr;
}

bool SimulatedBrowser::Start(bool focused) {
  Json::Array reports;
  for (const Window& window : windows_) {
    reports.push_back(Report(window));
  }
  extension_.Send(Json{{"event", "windows"}, {"windows", std::move(reports)}}.Text());
  // The host numbers its windows from 1 in the browser's order.
  for (std::size_t serial = 1; serial <= windows_.size(); ++serial) {
    IWebBrowser2* published = extension_.Window(static_cast<int>(serial));
    if (published == nullptr) {
      return false;
    }
    // Only the window's presence matters here, so the reference is given back at once.
    published->Release();
  }
  if (focused && !windows_.empty()) {
    extension_.Send(Json{{"event", "focusChanged"}, {"windowId", windows_.front().id}}.Text());
  }
  WriteState();
  return true;
}

bool SimulatedBrowser::Serve() {
  // With no windows at the start the loop is skipped and the host is closed straight away.
  while (!windows_.empty()) {
    const Json command = extension_.NextCommand(std::chrono::hours(24));
    if (command.IsNull()) {
      return false;
    }
    Run(command);
    WriteState();
  }
  // The browser quits with its last window, and the host's input closes with it.
  return extension_.CloseAndWait() == 0;
}

void SimulatedBrowser::Run(const Json& command) {
  const std::string& name = command["command"].StringOr();
  if (name == "createWindow") {
    // Each new window is shifted by the number already open: with two open, it is placed at 120,
    // 100.
    const int offset = 30 * static_cast<int>(windows_.size());
    windows_.push_back({nextId_++, command["url"].StringOr(), 60 + offset, 40 + offset, 800, 600});
    const Window& window = windows_.back();
    extension_.Send(Json{{"event", "windowCreated"}, {"window", Report(window)}}.Text());
    extension_.Answer(command, Report(window));
    // Firefox brings its new window to the front whatever it was asked.
    if (firefox_) {
      extension_.Send(Json{{"event", "focusChanged"}, {"windowId", window.id}}.Text());
    }
    return;
  }
  if (name == "navigate") {
    const int tabId = command["tabId"].IntOr(0);
    Window* window = Find(tabId / 10);
    // The division drops the remainder, so tab 35 would find window 3; comparing with its real
    // tab, 30, refuses it.
    if (window == nullptr || TabOf(window->id) != tabId) {
      extension_.Refuse(command, "No tab with id: " + std::to_string(tabId) + ".");
      return;
    }
    window->address = command["url"].StringOr();
    extension_.Answer(command, TabReport(*window));
    extension_.Send(Json{{"event", "tabUpdated"}, {"tab", TabReport(*window)}}.Text());
    return;
  }
  const int windowId = command["windowId"].IntOr(0);
  Window* window = Find(windowId);
  // The name is checked before the window, so an unknown command is refused as such even when it
  // names no window.
  if (name != "getWindow" && name != "setBounds" && name != "closeWindow") {
    extension_.Refuse(command, "Unknown command " + name + ".");
  } else if (window == nullptr) {
    extension_.Refuse(command, "No window with id: " + std::to_string(windowId) + ".");
  } else if (name == "getWindow") {
    extension_.Answer(command, Report(*window));
  } else if (name == "setBounds") {
    const Json& bounds = command["bounds"];
    // A bound the command leaves out keeps its present value.
    window->left = bounds["left"].IntOr(window->left);
    window->top = bounds["top"].IntOr(window->top);
    window->width = bounds["width"].IntOr(window->width);
    window->height = bounds["height"].IntOr(window->height);
    extension_.Answer(command, Report(*window));
  } else {
    const int tabId = TabOf(windowId);
    // After this window no longer points at the closed window, so what follows uses the ids copied
    // before.
    windows_.erase(windows_.begin() + (window - windows_.data()));
    extension_.Answer(command, Json());
    extension_.Send(Json{{"event", "tabRemoved"}, {"tabId", tabId}, {"windowId", windowId}}.Text());
    extension_.Send(Json{{"event", "windowRemoved"}, {"windowId", windowId}}.Text());
  }
}

void SimulatedBrowser::WriteState() const {
  const std::wstring written = stateFile_ + L".new";
  {
    // The inner block closes the stream before the move, so the whole text is written out first.
    std::ofstream state(written.c_str(), std::ios::binary | std::ios::trunc);
    for (const Window& window : windows_) {
      state << window.address << ' ' << window.left << ' ' << window.top << ' ' << window.width
            << ' ' << window.height << '\n';
    }
  }
  MoveFileExW(written.c_str(), stateFile_.c_str(), MOVEFILE_REPLACE_EXISTING);
}
