// kafran-host: the native-messaging host of the Kafran extension. Firefox or Chromium
// starts it for the extension and talks to it over standard input and output; it puts
// each of the browser's windows on the session bus as a browser window that Kafran lists,
// saves and arranges (README, "The user's own browsers"). It ends when the browser closes
// its end, and its windows leave the bus with it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <memory>

#include "BrowserHost.h"
#include "HostBrowserWindows.h"
#include "HostNames.h"
#include "NativePort.h"
#include "PlacementChoice.h"

namespace {

struct Caller {
  QString title;
  QString kind;
};

// Who started the host, from the arguments the browsers give: Chromium the extension's
// origin (and on some systems a window handle after it), Firefox the path of the host's
// manifest and the extension's id. Only the Kafran extension is served: the browsers
// check that already, and a host started by anything else would put windows on the bus
// for it.
std::optional<Caller> CallerOf(const QStringList& arguments) {
  if (arguments.size() >= 2 && arguments.at(1).startsWith(QLatin1String("chrome-extension://"))) {
    if (arguments.at(1) == QLatin1String(kChromiumExtensionOrigin)) {
      return Caller{QStringLiteral("Chromium"), QStringLiteral("chromium")};
    }
    return std::nullopt;
  }
  if (arguments.size() == 3 && arguments.at(2) == QLatin1String(kFirefoxExtensionId)) {
    return Caller{QStringLiteral("Firefox"), QStringLiteral("firefox")};
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kafran-host"));
  const std::optional<Caller> caller = CallerOf(QCoreApplication::arguments());
  if (!caller) {
    std::fprintf(stderr,
                 "kafran-host: Firefox or Chromium starts this program for the Kafran "
                 "extension (%s or %s), and no one else may\n",
                 kFirefoxExtensionId, kChromiumExtensionOrigin);
    return 2;
  }
  // A write to a browser that has gone fails with EPIPE instead of ending the host
  // before its windows have left the bus.
  std::signal(SIGPIPE, SIG_IGN);

  NativePort port(0, 1);
  BrowserHost host(&port, caller->title, caller->kind);
  QString error;
  if (!host.JoinBus(&error)) {
    std::fprintf(stderr, "kafran-host: no session bus, so no window can be shown to Kafran: %s\n",
                 qPrintable(error));
    return 1;
  }
  // Under a Wayland session the compositor places the windows, not the browser.
  HostBrowserWindows browserWindows(&host);
  const std::unique_ptr<FramePlacement> placement =
      ChoosePlacement(&browserWindows, caller->title, QDBusConnection::sessionBus());
  host.UsePlacement(placement.get());
  QObject::connect(&host, &BrowserHost::Ended, &application, &QCoreApplication::quit);
  return QCoreApplication::exec();
}
