#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

// Whether the desktop lets an X11 program (Kafran's stand-in, the managed Chromium) put its
// own windows where it asks. On X11 it does, and under a Wayland session GNOME Shell and
// KWin do for their XWayland windows; sway centres a floating X11 window at each of its
// moves and weston places X11 windows itself, as an unknown compositor may. There a
// position written would be claimed and not taken, and one read may not be where the
// window stands (a program hears of sway's moves late or never): the answer is the Polish
// text of kBrowserErrorNoPlacement (BusProtocol.h), which says why and what to do, short
// enough for Kafran to show whole.
std::optional<QString> X11PlacementRefusal(const QDBusConnection& bus);
