#pragma once

// The native-messaging host's own names: how the browsers know it and how a launcher
// finds it on the session bus. The README describes them.

// The name the browsers look the host's manifest up by, and the only callers allowed to
// start it: the Kafran extension in Firefox (by its id) and in Chromium (by its origin).
inline constexpr char kNativeHostName[] = "pl.kafran.host";
inline constexpr char kFirefoxExtensionId[] = "kafran@kafran.pl";
inline constexpr char kChromiumExtensionOrigin[] =
    "chrome-extension://gbmidkppmpkjojgpjihdgncokecgfdmn/";

// Every running host owns a name under this prefix (the browser's kind and "host" with the
// process id), apart from the browser names, so that the collection never lists a host as
// a window. Several may run at once: one per browser the extension runs in.
inline constexpr char kHostNamePrefix[] = "pl.kafran.Host.";
inline constexpr char kHostObjectPath[] = "/pl/kafran/Host";
inline constexpr char kHostInterface[] = "pl.kafran.Host";
// OpenWindow(s address): opens a new browser window at the address, without taking the
// focus where the browser allows it, and replies once the window is on the bus.
inline constexpr char kHostOpenWindowMethod[] = "OpenWindow";
// LastFocused() -> t: when one of the browser's windows last had the focus, in
// milliseconds of the system's monotonic clock (the same in every process); the current
// time while one has it, 0 when none has had it since the host started.
inline constexpr char kHostLastFocusedMethod[] = "LastFocused";

// Creating a window takes half a second in Firefox on a quiet machine; a launcher waits
// this long.
inline constexpr int kHostOpenWindowTimeoutMilliseconds = 30000;
