#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "BrowserWindows.h"
#include "FramePlacement.h"

// How the host reads and writes its browser's frames, chosen once when it starts:
// - nothing (the extension's windows API, which is exact) outside a Wayland session and
//   for a browser that runs under XWayland;
// - GNOME Shell through Kafran's Shell extension, when the shell answers it;
// - KWin through its scripting, when KWin is on the bus;
// - sway through its IPC, when SWAYSOCK names its socket;
// - otherwise NoPlacement, whose Polish text says why and what the user can do, short
//   enough for Kafran to show whole (200 characters).
// browser outlives what is returned; browserTitle is "Firefox" or "Chromium".
std::unique_ptr<FramePlacement> ChoosePlacement(BrowserWindows* browser,
                                                const QString& browserTitle,
                                                const QDBusConnection& bus);
