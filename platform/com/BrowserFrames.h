#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ComObj.h"
#include "IWebBrowser2.h"

// What a refresh reads of one browser window: its address and its frame.
struct BrowserFrame {
  std::u16string LocationURL;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Reads one window's address and frame, in this order, one call after another.
inline BrowserFrame ReadBrowserFrame(IWebBrowser2& window) {
  BrowserFrame frame;
  frame.LocationURL = window.LocationURL();
  frame.Left = window.Left();
  frame.Top = window.Top();
  frame.Width = window.Width();
  frame.Height = window.Height();
  return frame;
}

// Hands every window's address and frame to onFrame, in the windows' order. The outcome
// is that of reading one window after another, errors included: the windows before the
// first failing one are handed on, then its first failing read raises, as that read
// would. Where the platform can keep calls in flight (the session bus) it sends the reads
// of many windows before it awaits any reply, so that they cost about one round trip
// instead of five per window; elsewhere it reads one window after another. On the session
// bus, once every window is handed on, a Firefox of this user on this bus that has not
// loaded Kafran's extension raises EOleSysError saying so and what to do, as its windows
// are missing from the list.
void ReadBrowserFrames(const std::vector<InterfacePtr<IWebBrowser2>>& windows,
                       const std::function<void(const BrowserFrame&)>& onFrame);
