/*
 * Picks how a browser's window frames are read and set, by testing the session in a fixed order.
 * The first test that matches decides: a KWin or GNOME Shell that is running but cannot be used
 * ends in a refusal, not in a try of the next one. Null means that the browser places its windows
 * itself.
 */
#include "PlacementChoice.h"

#include <QDBusConnectionInterface>

#include "BrowserProcess.h"
#include "CompositorPlacement.h"
#include "GnomeShellWindows.h"
#include "KWinWindows.h"
#include "NoPlacement.h"
#include "SwayWindows.h"
#include "X11Placement.h"

namespace {

// A connection without a bus daemon interface, or a query that fails, counts as the service being
// absent.
bool OnBus(const QDBusConnection& bus, const char* name) {
  const QDBusConnectionInterface* daemon = bus.interface();
  return daemon != nullptr && daemon->isServiceRegistered(QLatin1String(name)).value();
}

// With the variable set to KDE this gives "KDE, Wayland"; unset or empty, just "Wayland".
QString DesktopName() {
  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  return desktop.isEmpty() ? QStringLiteral("Wayland") : desktop + QStringLiteral(", Wayland");
}

}  // namespace

std::unique_ptr<FramePlacement> ChoosePlacement(BrowserWindows* browser,
                                                const QString& browserTitle,
                                                const QDBusConnection& bus) {
  if (!WaylandSession()) {
    return nullptr;
  }
  if (BrowserOnX11()) {
    // A browser under XWayland places its windows itself, as on X11, where the desktop
    // lets X11 programs do so.
    if (std::optional<QString> refusal = X11PlacementRefusal(bus)) {
      return std::make_unique<NoPlacement>(*refusal);
    }
    return nullptr;
  }
  if (const QString sway = qEnvironmentVariable("SWAYSOCK"); !sway.isEmpty()) {
    return std::make_unique<CompositorPlacement>(std::make_unique<SwayWindows>(sway), browser);
  }
  if (OnBus(bus, KWinWindows::kService)) {
    auto kwin = std::make_unique<KWinWindows>(bus);
    QString error;
    // Listen has to succeed before the object is handed on, since KWin's scripts can answer only
    // through the path it registers. It fills error whenever it returns false, and the refusal
    // quotes that text.
    if (kwin->Listen(&error)) {
      return std::make_unique<CompositorPlacement>(std::move(kwin), browser);
    }
    return std::make_unique<NoPlacement>(
        QStringLiteral("KDE nie pozwolił odczytać położenia okien przeglądarki %1: %2.")
            .arg(browserTitle, error));
  }
  if (OnBus(bus, GnomeShellWindows::kService)) {
    // The name on the bus shows only that the shell runs; whether the extension answers takes a
    // call of its own.
    if (GnomeShellWindows::Available(bus)) {
      return std::make_unique<CompositorPlacement>(std::make_unique<GnomeShellWindows>(bus),
                                                   browser);
    }
    return std::make_unique<NoPlacement>(
        QStringLiteral("GNOME pozwala ustawiać okna tylko swoim rozszerzeniom: włącz "
                       "rozszerzenie Kafran (gnome-extensions enable %1) i zaloguj się "
                       "ponownie.")
            .arg(QLatin1String(GnomeShellWindows::kExtensionId)));
  }
  return std::make_unique<NoPlacement>(
      QStringLiteral("Ten pulpit (%1) nie pozwala programom ustawiać okien innych programów, więc "
                     "Kafran nie zna ich położenia; zaloguj się do sesji GNOME, KDE Plasma, sway "
                     "albo X11.")
          .arg(DesktopName()));
}
