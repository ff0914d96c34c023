#pragma once

#include <QString>
#include <optional>

// Hands a request for a new window at the address to a browser's native-messaging host
// running on the session bus (HostNames.h), and waits until the window is on the bus.
// With several hosts (Firefox and Chromium, say), the one whose browser had the focus
// last gets it: the highest LastFocused, the first by bus name among equals. Gives the
// program's exit status once a host has taken the request (0 when the window opened, 1
// with the reason on the error stream when it did not), and nothing when no host answers
// or there is no session bus, so that the next way of opening a window is tried. Needs
// no display; call it before the application object exists.
std::optional<int> HandToBrowserHost(const QString& address);
