// The program Kafran starts as Internet Explorer. While the user's own browser runs with
// the Kafran extension (its host on the session bus), or else a Chromium bridge runs, the
// window is that browser's: this program hands it over, waits until it is open and ends.
// Otherwise it becomes the stand-in browser beside it (iexplore-window), keeping its
// process, arguments and environment, so the stand-in is the process that was started.
// It loads only Qt's core and bus libraries: the stand-in's widgets and display libraries
// took as long to load as the hand-off itself, once for every window a restore opens.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "BrowserHandOff.h"

namespace {

// The stand-in browser's own program, built and installed beside this one.
constexpr char kStandInProgram[] = "/iexplore-window";

QString AddressToOpen() {
  const QStringList arguments = QCoreApplication::arguments();
  return arguments.size() > 1 ? arguments.at(1) : QStringLiteral("about:blank");
}

}  // namespace

int main(int argc, char* argv[]) {
  QByteArray standIn;
  {
    const QCoreApplication application(argc, argv);
    if (const std::optional<int> status = HandToRunningBrowser(AddressToOpen())) {
      return *status;
    }
    standIn =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1String(kStandInProgram));
  }
  execv(standIn.constData(), argv);
  std::fprintf(stderr, "iexplore: cannot start the stand-in browser %s: %s\n", standIn.constData(),
               std::strerror(errno));
  return 127;
}
