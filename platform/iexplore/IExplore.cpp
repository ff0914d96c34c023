// The stand-in for Internet Explorer: one window per process, opened at the address
// given as the first argument (about:blank without one), reachable over the session bus
// as the README describes.
#include <QApplication>
#include <QStringList>

#include "BrowserWindow.h"
#include "BusRegistration.h"
#include "Processes.h"

namespace {

// A program started with SW_SHOWNOACTIVATE opens its window without taking the focus,
// as the one who started it asked.
bool StartedWithoutActivating() {
  return qEnvironmentVariableIntValue(startupShowWindowVariable) == SW_SHOWNOACTIVATE;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("pl.kafran.InternetExplorer"));
  const QStringList arguments = QApplication::arguments();
  BrowserWindow window(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("about:blank"));
  // Before the registration makes the native window: X11 takes the attribute only then.
  window.setAttribute(Qt::WA_ShowWithoutActivating, StartedWithoutActivating());
  const BusRegistration registration(&window);
  window.show();
  return QApplication::exec();
}
