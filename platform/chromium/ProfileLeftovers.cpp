#include "ProfileLeftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>

namespace {

const QString kLock = QStringLiteral("SingletonLock");
const QString kCookie = QStringLiteral("SingletonCookie");
const QString kSocket = QStringLiteral("SingletonSocket");
const QString kSocketFolderPrefix = QStringLiteral("org.chromium.Chromium.");

QString HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? QString::fromLocal8Bit(name) : QString();
}

// What the link at the path holds, as written; empty when it is no link.
QString LinkText(const QString& path) {
  char text[PATH_MAX] = {};
  const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text - 1);
  return length > 0 ? QFile::decodeName(QByteArray(text, static_cast<qsizetype>(length)))
                    : QString();
}

// Whether the lock "<host>-<pid>" names a process of this host that no longer runs.
bool HolderIsGone(const QString& lock) {
  const qsizetype dash = lock.lastIndexOf(QLatin1Char('-'));
  bool isNumber = false;
  const qint64 pid = lock.mid(dash + 1).toLongLong(&isNumber);
  if (dash <= 0 || !isNumber || pid <= 0 || pid > INT_MAX || lock.left(dash) != HostName()) {
    return false;
  }
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The socket's own folder, when the link points where Chromium puts it: a folder of
// Chromium's name, a real one, owned by this user.
QString SocketFolder(const QString& socketLink) {
  const QFileInfo socket(LinkText(socketLink));
  QString folder = socket.path();
  struct stat status {};
  if (!socket.isAbsolute() || socket.fileName() != kSocket ||
      !QFileInfo(folder).fileName().startsWith(kSocketFolderPrefix) ||
      ::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::geteuid()) {
    return QString();
  }
  return folder;
}

void RemoveLink(const QString& path) {
  ::unlink(QFile::encodeName(path).constData());
}

}  // namespace

void RemoveProfileLeftovers(const QString& profile) {
  const QString lock = profile + QLatin1Char('/') + kLock;
  if (!HolderIsGone(LinkText(lock))) {
    return;
  }
  const QString socketLink = profile + QLatin1Char('/') + kSocket;
  const QString folder = SocketFolder(socketLink);
  if (!folder.isEmpty()) {
    // Only what Chromium puts there; a folder with anything else in it stays.
    RemoveLink(folder + QLatin1Char('/') + kSocket);
    RemoveLink(folder + QLatin1Char('/') + kCookie);
    ::rmdir(QFile::encodeName(folder).constData());
  }
  RemoveLink(socketLink);
  RemoveLink(profile + QLatin1Char('/') + kCookie);
  RemoveLink(lock);
}
