#pragma once

// Kafran's own window and the stand-in browser place their windows themselves, which only
// X11 lets a program do: under a Wayland session they run under XWayland, whatever Qt
// plugins are installed or QT_QPA_PLATFORM says. Call before the Qt application object is
// made. It leaves alone a session without XWayland (no DISPLAY) and the platforms that
// draw nowhere (offscreen, minimal), which tests use.
void PreferX11UnderWayland();
