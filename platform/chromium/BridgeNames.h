#pragma once

// The Chromium bridge's own place on the session bus, where a launcher asks it for a new
// window. It is apart from the browser names (kBrowserNamePrefix), so that the
// collection never lists the bridge as a window. The README describes it.
inline constexpr char kBridgeName[] = "pl.kafran.Chromium";
inline constexpr char kBridgeObjectPath[] = "/pl/kafran/Chromium";
inline constexpr char kBridgeInterface[] = "pl.kafran.Chromium";
// OpenWindow(s address): opens a new Chromium window at the address, starting Chromium
// first when it does not run, and replies once Chromium has taken the request.
inline constexpr char kBridgeOpenWindowMethod[] = "OpenWindow";

// Chromium may take a while to start on a cold machine; a launcher waits this long.
inline constexpr int kBridgeOpenWindowTimeoutMilliseconds = 60000;

// The X11 class of the managed Chromium's windows, which the desktop entry names in
// StartupWMClass.
inline constexpr char kChromiumWindowClass[] = "pl.kafran.Chromium";
