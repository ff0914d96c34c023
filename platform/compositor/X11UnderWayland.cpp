/*
 * Overrides QT_QPA_PLATFORM in the process environment, where Qt looks when the application object
 * is made; child processes inherit it.
 */
#include "X11UnderWayland.h"

#include <QByteArray>
#include <QtGlobal>

#include "BrowserProcess.h"

void PreferX11UnderWayland() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!WaylandSession() || qgetenv("DISPLAY").isEmpty() || platform.startsWith("offscreen") ||
      platform.startsWith("minimal")) {
    return;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
}
