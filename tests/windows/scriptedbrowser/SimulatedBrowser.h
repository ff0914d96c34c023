#pragma once

#include <string>
#include <vector>

#include "Json.h"
#include "PipeExtension.h"

// A browser with the Kafran extension, as far as kafran-host.exe can tell: it starts the
// host as Chrome, Edge or Firefox does, reports its windows (one tab each), runs the
// host's commands on them as a browser would (getWindow, createWindow, setBounds,
// navigate, closeWindow), sends the events a browser sends, and quits when its last window
// closes. After every change it writes its windows, in the order it made them, into a
// state file, one line each:
//   <address> <left> <top> <width> <height>
// replacing the file whole, so that a reader never sees half of it.
class SimulatedBrowser {
 public:
  struct Window {
    int id = 0;
    std::string address;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  // kind: "chromium" (Chrome and Edge) or "firefox"; the windows open at start.
  SimulatedBrowser(const std::string& kind, std::wstring stateFile, std::vector<Window> windows);

  // Reports the windows to the host and waits until the host has published every one;
  // with focused, the first window then has the focus. False when the host does not
  // publish them.
  bool Start(bool focused);
  // Runs the host's commands until the last window has closed (true) or the host ends
  // (false).
  bool Serve();

 private:
  Json Report(const Window& window) const;
  static Json TabReport(const Window& window);
  Window* Find(int windowId);
  void Run(const Json& command);
  void WriteState() const;

  bool firefox_;
  std::wstring stateFile_;
  std::vector<Window> windows_;
  int nextId_ = 1;
  PipeExtension extension_;
};
