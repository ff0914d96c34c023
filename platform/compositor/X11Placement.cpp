/*
 * Works out whether an X11 program may place its own windows from the session type, the two
 * compositor services on the bus and, for the wording of a refusal, the environment.
 */
#include "X11Placement.h"

#include <QDBusConnectionInterface>

#include "BrowserProcess.h"
#include "GnomeShellWindows.h"
#include "KWinWindows.h"

namespace {

bool OnBus(const QDBusConnection& bus, const char* name) {
  const QDBusConnectionInterface* daemon = bus.interface();
  // An unconnected bus has no interface object, and a failed query yields false, so both read as
  // absent.
  return daemon != nullptr && daemon->isServiceRegistered(QLatin1String(name)).value();
}

}  // namespace

std::optional<QString> X11PlacementRefusal(const QDBusConnection& bus) {
  if (!WaylandSession() || OnBus(bus, GnomeShellWindows::kService) ||
      OnBus(bus, KWinWindows::kService)) {
    return std::nullopt;
  }
  const QString desktop = !qEnvironmentVariableIsEmpty("SWAYSOCK")
                              ? QStringLiteral("sway")
                              : qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  // With SWAYSOCK set the text begins "Ten pulpit (sway, Wayland)"; with neither variable set,
  // "Ten pulpit (Wayland)".
  return QStringLiteral(
             "Ten pulpit (%1Wayland) nie pozwala programom X11 ustawiać położenia ich "
             "okien, więc Kafran nie zna ani nie ustawi położenia okien przeglądarki; "
             "zaloguj się do sesji GNOME, KDE Plasma albo X11.")
      .arg(desktop.isEmpty() ? QString() : desktop + QStringLiteral(", "));
}
