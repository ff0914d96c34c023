#pragma once

// The native-messaging host's own names, by which the browsers know it. Its names on the
// session bus are BusProtocol.h's. The README describes them.

// The name the browsers look the host's manifest up by, and the only callers allowed to
// start it: the Kafran extension in Firefox (by its id) and in Chromium (by its origin).
inline constexpr char kNativeHostName[] = "pl.kafran.host";
inline constexpr char kFirefoxExtensionId[] = "kafran@kafran.pl";
inline constexpr char kChromiumExtensionOrigin[] =
    "chrome-extension://gbmidkppmpkjojgpjihdgncokecgfdmn/";
