/*
 * Runs the bridge as a child process on a temporary profile and ends it with the object. The
 * constructor returns once the bridge's name is on the session bus and throws if that fails, so
 * windows can be asked for over the bus straight away. The profile's path also serves as the mark
 * by which Chromium's processes are found in /proc.
 */
#include "BridgeProcess.h"

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <stdexcept>

#include "BusProtocol.h"

namespace {

// Chromium starts in a second or two; under the sanitizers and on a busy machine the
// bridge needs longer.
constexpr auto kStartTime = std::chrono::seconds(60);
// Applies to each of the two waits in EndWith, so ending can take up to a minute.
constexpr int kEndWaitMilliseconds = 30000;

// A process may end between being listed and being read. The result is then empty and matches
// nothing, so callers need no check.
QByteArray ReadProcFile(qint64 pid, const char* name) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Tries plain unshare first, which needs the right to mount, then a user namespace that maps the
// user to root. Each is probed by running "true" in it; an empty list means neither works here.
QStringList BridgeProcess::NamespaceCommand() {
  for (const QStringList& command :
       {QStringList{QStringLiteral("unshare"), QStringLiteral("--mount")},
        QStringList{QStringLiteral("unshare"), QStringLiteral("--mount"),
                    QStringLiteral("--map-root-user")}}) {
    QProcess probe;
    probe.start(command.constFirst(),
                command.mid(1) + QStringList{QStringLiteral("--propagation"),
                                             QStringLiteral("private"), QStringLiteral("true")});
    if (probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
        probe.exitCode() == 0) {
      return command + QStringList{QStringLiteral("--propagation"), QStringLiteral("private")};
    }
  }
  return {};
}

BridgeProcess::BridgeProcess(const QStringList& addresses, const QStringList& flags, bool headless,
                             const QList<FolderInPlace>& inPlace) {
  if (!profile_.isValid()) {
    throw std::runtime_error("no temporary folder for the profile");
  }
  // The bridge's errors show up in the test's own output, while its standard output is dropped.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  // The cache in the test's own folder too, apart from the user's.
  QStringList arguments = {QStringLiteral("--profile"), profile_.path(), QStringLiteral("--cache"),
                           profile_.filePath(QStringLiteral("cache"))};
  if (addresses.isEmpty()) {
    arguments.append(QStringLiteral("--no-window"));
  }
  arguments.append(addresses);
  // Separates the bridge's own arguments from the flags meant for Chromium.
  arguments.append(QStringLiteral("--"));
  if (headless) {
    arguments.append(QStringLiteral("--headless=new"));
  }
  arguments.append(flags);
  if (inPlace.isEmpty()) {
    process_.start(QStringLiteral(KAFRAN_BRIDGE), arguments);
  } else {
    // The shell binds the folders, its arguments in pairs, then becomes the bridge.
    QStringList command = NamespaceCommand();
    if (command.isEmpty()) {
      throw std::runtime_error("no mount namespace for the folders in place");
    }
    // With one folder the shell sees "A B -- bridge ...": it mounts A over B, shifts by two, meets
    // the "--", drops it and runs the rest. The "sh" after the script is $0, so the pairs start at
    // $1. Since exec replaces the shell, the process id stays that of the bridge, which the
    // signals and the parent check rely on. A failed mount exits with 127.
    command += {QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("while [ \"$1\" != -- ]; do mount --bind \"$1\" \"$2\" || exit 127; "
                               "shift 2; done; shift; exec \"$@\""),
                QStringLiteral("sh")};
    for (const FolderInPlace& folder : inPlace) {
      command += {folder.folder, folder.systemFolder};
    }
    command += {QStringLiteral("--"), QStringLiteral(KAFRAN_BRIDGE)};
    process_.start(command.takeFirst(), command + arguments);
  }
  if (!process_.waitForStarted()) {
    throw std::runtime_error("the bridge did not start: " + process_.errorString().toStdString());
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTime;
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  while (!bus->isServiceRegistered(QLatin1String(kBridgeName))) {
    // A bridge that has already ended is reported at once instead of after the full minute.
    if (process_.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the bridge did not join the bus");
    }
    QThread::msleep(20);
  }
}

BridgeProcess::~BridgeProcess() {
  EndWith(SIGTERM);
}

void BridgeProcess::EndWith(int signal) {
  // Makes a second call harmless, as when a test ended the bridge before the destructor does. It
  // also keeps process id 0 from kill, which would signal the test's whole process group.
  if (process_.state() == QProcess::NotRunning) {
    return;
  }
  ::kill(static_cast<pid_t>(process_.processId()), signal);
  // A bridge that outlasts the wait is killed outright, so the test does not leave it running.
  if (!process_.waitForFinished(kEndWaitMilliseconds)) {
    process_.kill();
    process_.waitForFinished(kEndWaitMilliseconds);
  }
}

// Blocks until the bridge answers or the timeout passes. Empty means success; otherwise the text
// is the error's name and message.
QString BridgeProcess::OpenWindow(const QString& address) const {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kBridgeName), QLatin1String(kBridgeObjectPath), QLatin1String(kBridgeInterface),
      QLatin1String(kBridgeOpenWindowMethod));
  call << address;
  const QDBusMessage reply =
      QDBusConnection::sessionBus().call(call, QDBus::Block, kBridgeOpenWindowTimeoutMilliseconds);
  return reply.type() == QDBusMessage::ReplyMessage
             ? QString()
             : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

QList<qint64> BridgeProcess::ChromiumProcesses() const {
  const QByteArray profile = profile_.path().toLocal8Bit();
  QList<qint64> found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& entry : entries) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    // The bridge has the profile in its own arguments too, so it must be left out. Entries of
    // /proc that are not numbers are no processes.
    if (isPid && pid != Pid() && ReadProcFile(pid, "cmdline").contains(profile)) {
      found.append(pid);
    }
  }
  return found;
}

qint64 BridgeProcess::ChromiumPid() const {
  // The line break at the end matters: without it, bridge 12 would also match a process whose
  // parent is 123.
  const QByteArray parentLine = "PPid:\t" + QByteArray::number(Pid()) + "\n";
  for (const qint64 pid : ChromiumProcesses()) {
    if (ReadProcFile(pid, "status").contains(parentLine)) {
      return pid;
    }
  }
  // No child of the bridge carries the profile, for instance before Chromium starts or after it
  // ends.
  return 0;
}
