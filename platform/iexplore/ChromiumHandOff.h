#pragma once

#include <QString>
#include <optional>

// Hands a request for a new window at the address to a Chromium bridge running on the
// session bus (kBridgeName), and waits until the bridge has opened the window. Gives
// the program's exit status once a bridge has taken the request (0 when the window
// opened, 1 with the reason on the error stream when it did not), and nothing when no
// bridge runs or there is no session bus, so that the stand-in browser opens instead.
// Needs no display; call it before the application object exists.
std::optional<int> HandToChromiumBridge(const QString& address);
