// kafran-chromium: starts Chromium and puts each of its windows on the session bus as a
// browser window that Kafran lists, saves and arranges (README, "Real Chromium windows").
// A second bridge on the same bus hands its addresses to the first and ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

#include "BusProtocol.h"
#include "ChromiumBridge.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int /*signal*/) {
  const char wake = 0;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &wake, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop, so that Chromium is ended and the
// windows leave the bus on the way out, as on a normal end.
bool QuitOnSignals(QCoreApplication* application) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, application, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
  // A write to a Chromium that has gone fails with EPIPE instead of ending the bridge.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

void Complain(const QString& text) {
  std::fprintf(stderr, "kafran-chromium: %s\n", qPrintable(text));
}

// Hands the addresses to the bridge that runs already; a blank window when none are
// given.
int HandToRunningBridge(const QDBusConnection& bus, QStringList addresses) {
  if (addresses.isEmpty()) {
    addresses.append(QStringLiteral("about:blank"));
  }
  int status = 0;
  for (const QString& address : addresses) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kBridgeName), QLatin1String(kBridgeObjectPath),
        QLatin1String(kBridgeInterface), QLatin1String(kBridgeOpenWindowMethod));
    call << address;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBridgeOpenWindowTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      Complain(QStringLiteral("the running bridge did not open %1: %2")
                   .arg(address, reply.errorMessage()));
      status = 1;
    }
  }
  return status;
}

// The folder given, or kafran/<name> in the standard location, made if missing; its
// absolute path, or empty after saying why it cannot be made. What it makes is private:
// the profile holds the person's cookies and passwords, the cache the pages they saw. So
// is kafran/<name> itself, which is the bridge's own, but not a folder given that was
// there before, which may be anyone's.
QString MadeFolder(QString given, QStandardPaths::StandardLocation location, const QString& name,
                   const QString& what) {
  const bool own = given.isEmpty();
  if (own) {
    given = QStandardPaths::writableLocation(location) + QStringLiteral("/kafran/") + name;
  }
  const mode_t before = ::umask(S_IRWXG | S_IRWXO);
  const bool made = QDir().mkpath(given);
  ::umask(before);
  if (!made) {
    Complain(QStringLiteral("cannot create the %1 folder %2").arg(what, given));
    return QString();
  }
  if (own && ::chmod(QFile::encodeName(given).constData(), S_IRWXU) != 0) {
    Complain(QStringLiteral("cannot make the %1 folder %2 private").arg(what, given));
    return QString();
  }
  return QDir(given).absolutePath();
}

// Chromium's sandbox does not run as root, so the bridge starts it without one: say so.
void WarnWhenRoot() {
  if (::geteuid() == 0) {
    std::fputs(
        "kafran-chromium: uruchomiony jako root, więc Chromium działa bez piaskownicy "
        "(--no-sandbox): strona, która przełamie zabezpieczenia Chromium, ma dostęp do "
        "całego systemu. Uruchom most jako zwykły użytkownik.\n",
        stderr);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kafran-chromium"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Starts Chromium and puts each of its windows on the session bus as a browser window "
      "that Kafran can list, save and arrange."));
  parser.addHelpOption();
  const QCommandLineOption profileOption(
      QStringLiteral("profile"),
      QStringLiteral(
          "Chromium's profile folder (default: $XDG_DATA_HOME/kafran/chromium-profile)."),
      QStringLiteral("folder"));
  const QCommandLineOption cacheOption(
      QStringLiteral("cache"),
      QStringLiteral("Chromium's disk cache (default: $XDG_CACHE_HOME/kafran/chromium-cache)."),
      QStringLiteral("folder"));
  const QCommandLineOption programOption(
      QStringLiteral("chromium"), QStringLiteral("The Chromium program (default: chromium)."),
      QStringLiteral("program"), QStringLiteral("chromium"));
  const QCommandLineOption noWindowOption(
      QStringLiteral("no-window"),
      QStringLiteral("Start Chromium only once a window is asked for over the bus."));
  parser.addOptions({profileOption, cacheOption, programOption, noWindowOption});
  parser.addPositionalArgument(
      QStringLiteral("addresses"),
      QStringLiteral("Addresses to open at start; after --, also flags for Chromium, which go "
                     "to every start of Chromium."),
      QStringLiteral("[addresses...] [-- chromium-flags...]"));
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  parser.process(application);

  QStringList addresses;
  QStringList flags;
  for (const QString& argument : parser.positionalArguments()) {
    (argument.startsWith(QLatin1Char('-')) ? flags : addresses).append(argument);
  }

  if (!QuitOnSignals(&application)) {
    Complain(QStringLiteral("cannot watch for signals"));
    return 1;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    Complain(QStringLiteral("no session bus: ") + bus.lastError().message());
    return 1;
  }

  const QString profile =
      MadeFolder(parser.value(profileOption), QStandardPaths::GenericDataLocation,
                 QStringLiteral("chromium-profile"), QStringLiteral("profile"));
  if (profile.isEmpty()) {
    return 1;
  }
  const QString cache = MadeFolder(parser.value(cacheOption), QStandardPaths::GenericCacheLocation,
                                   QStringLiteral("chromium-cache"), QStringLiteral("cache"));
  if (cache.isEmpty()) {
    return 1;
  }
  ChromiumBridge bridge(parser.value(programOption), profile, cache, flags);
  if (!bus.registerObject(QLatin1String(kBridgeObjectPath), &bridge,
                          QDBusConnection::ExportAllSlots)) {
    Complain(QStringLiteral("cannot export the bridge: ") + bus.lastError().message());
    return 1;
  }
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered =
      bus.interface()->registerService(QLatin1String(kBridgeName),
                                       QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (!registered.isValid()) {
    Complain(QStringLiteral("cannot own ") + QLatin1String(kBridgeName) + QStringLiteral(": ") +
             registered.error().message());
    return 1;
  }
  if (registered.value() != QDBusConnectionInterface::ServiceRegistered) {
    return HandToRunningBridge(bus, addresses);
  }

  WarnWhenRoot();
  if (!parser.isSet(noWindowOption)) {
    QString error;
    if (!bridge.StartChromium(addresses, &error)) {
      Complain(QStringLiteral("cannot start Chromium: ") + error);
      return 1;
    }
  }
  return QCoreApplication::exec();
}
