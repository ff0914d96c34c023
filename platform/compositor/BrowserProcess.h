#pragma once

#include <QSet>
#include <QString>

// What the host can tell about the browser that started it, from the process tree and
// the environment the browser handed down.

// The browser's processes that may draw its windows: the host's parent (the browser
// starts its native hosts itself), and the parent's parent when it runs the same program
// (a browser that starts its hosts from a helper process).
QSet<qint64> BrowserProcesses();

// Whether the browser runs as an X11 client (XWayland under a Wayland session), where its
// own windows API places windows exactly: Firefox told so by MOZ_ENABLE_WAYLAND=0 or
// GDK_BACKEND=x11, Chromium by --ozone-platform=x11 (or the hint) on its command line.
bool BrowserOnX11();

// Whether the desktop session is a Wayland one.
bool WaylandSession();
