// kafran-host: the native-messaging host of the Kafran extension. Firefox or Chromium
// starts it for the extension and talks to it over standard input and output; it puts
// each of the browser's windows on the session bus as a browser window that Kafran lists,
// saves and arranges (README, "The user's own browsers"). It ends when the browser closes
// its end, and its windows leave the bus with it.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BrowserHost.h"
#include "HostBrowserWindows.h"
#include "HostCaller.h"
#include "HostNames.h"
#include "NativePort.h"
#include "PlacementChoice.h"

namespace {

// Every window is a bus connection of its own, one open file each: a browser with more
// windows than the soft limit lets through (1,024 as a desktop session sets it) would leave
// the rest off the bus. The bound is what a bus daemon raises its own limit to at most; a
// session bus under the desktop's defaults ends at its 1,024 files first.
constexpr rlim_t kMostOpenFiles = 65536;

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return;
  }
  const rlim_t wanted = std::min(limit.rlim_max, kMostOpenFiles);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = wanted;
    // Failing, the host keeps the limit it has, and a window past it says why it stays
    // off the bus.
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kafran-host"));
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments()) {
    arguments.push_back(argument.toStdString());
  }
  const std::optional<HostCaller> caller = HostCaller::Of(arguments);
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
  RaiseOpenFileLimit();

  NativePort port(0, 1);
  BrowserHost host(&port, QString::fromStdString(caller->title),
                   QString::fromStdString(caller->kind));
  QString error;
  if (!host.JoinBus(&error)) {
    std::fprintf(stderr, "kafran-host: no session bus, so no window can be shown to Kafran: %s\n",
                 qPrintable(error));
    return 1;
  }
  // Under a Wayland session the compositor places the windows, not the browser.
  HostBrowserWindows browserWindows(&host);
  const std::unique_ptr<FramePlacement> placement = ChoosePlacement(
      &browserWindows, QString::fromStdString(caller->title), QDBusConnection::sessionBus());
  host.UsePlacement(placement.get());
  QObject::connect(&host, &BrowserHost::Ended, &application, &QCoreApplication::quit);
  return QCoreApplication::exec();
}
