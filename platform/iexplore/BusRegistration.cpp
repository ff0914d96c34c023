/*
 * Waits for the window's first exposure, then exports one object for it and takes two bus names.
 * The constructor hooks an event filter onto the native window, the filter acts once and unhooks
 * itself, and Register does the bus work, stopping at the first step that fails.
 */
#include "BusRegistration.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QEvent>
#include <QWindow>
#include <cstdio>

#include "BusProtocol.h"
#include "StandInObject.h"
#include "X11Placement.h"

namespace {

// The stand-in has no one to show an error to; a browser that cannot register still
// works as a window and says why on its error stream.
void Complain(const QString& what, const QDBusError& error) {
  std::fprintf(stderr, "iexplore: %s: %s: %s\n", qPrintable(what), qPrintable(error.name()),
               qPrintable(error.message()));
}

}  // namespace

BusRegistration::BusRegistration(BrowserWindow* window) : window_(window) {
  // winId() makes the native window; until then windowHandle() is null and could take no filter.
  window_->winId();
  window_->windowHandle()->installEventFilter(this);
}

bool BusRegistration::eventFilter(QObject* watched, QEvent* event) {
  // An Expose event also comes when a window stops being exposed, so isExposed() decides.
  if (!registered_ && event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
    registered_ = true;
    window_->windowHandle()->removeEventFilter(this);
    Register();
  }
  return QObject::eventFilter(watched, event);
}

void BusRegistration::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    Complain(QStringLiteral("no session bus"), bus.lastError());
    return;
  }
  // The object goes out before either name is taken, so a caller that finds a name finds the
  // window behind it.
  if (!bus.registerVirtualObject(QLatin1String(kBrowserObjectPath),
                                 new StandInObject(window_, X11PlacementRefusal(bus)))) {
    Complain(QStringLiteral("cannot export the window"), bus.lastError());
    return;
  }
  const QStringList names = {
      QLatin1String(kWindowNamePrefix) + QString::number(window_->Handle()),
      QLatin1String(kBrowserInstancePrefix) + QString::number(QApplication::applicationPid())};
  for (const QString& name : names) {
    if (!bus.registerService(name)) {
      Complain(QStringLiteral("cannot own ") + name, bus.lastError());
      return;
    }
  }
}
