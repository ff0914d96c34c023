// The stand-in for Internet Explorer: one window per process, opened at the address
// given as the first argument (about:blank without one), reachable over the session bus
// as the README describes. The launcher (launcher/Launcher.cpp) becomes this program when
// no running browser takes the window.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "BrowserWindow.h"
#include "BusRegistration.h"
#include "Processes.h"
#include "X11UnderWayland.h"

namespace {

// A program started with SW_SHOWNOACTIVATE opens its window without taking the focus,
// as the one who started it asked.
bool StartedWithoutActivating() {
  return qEnvironmentVariableIntValue(kStartupShowWindowVariable) == SW_SHOWNOACTIVATE;
}

QString AddressToOpen() {
  const QStringList arguments = QCoreApplication::arguments();
  return arguments.size() > 1 ? arguments.at(1) : QStringLiteral("about:blank");
}

}  // namespace

int main(int argc, char* argv[]) {
  PreferX11UnderWayland();
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pl.kafran.InternetExplorer"));
  BrowserWindow window(AddressToOpen());
  // Before the registration makes the native window: X11 takes the attribute only then.
  window.setAttribute(Qt::WA_ShowWithoutActivating, StartedWithoutActivating());
  const BusRegistration registration(&window);
  window.show();
  return QApplication::exec();
}
