#pragma once

#include <QString>
#include <optional>

// Hands a request for a new window at the address to a browser already running on the
// session bus, and waits until it has opened the window: first to a native-messaging host
// of the user's own browser (with several, the one whose browser had the focus last: the
// highest LastFocused, the first by bus name among equals), else to a Chromium bridge.
// Gives the program's exit status once one has taken the request (0 when the window
// opened, 1 with the reason on the error stream when it did not), and nothing when
// neither runs or there is no session bus, so that the stand-in browser opens instead.
// Needs no display; call it before the application object exists.
std::optional<int> HandToRunningBrowser(const QString& address);
