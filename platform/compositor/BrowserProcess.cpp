/*
 * Reads facts about the process that started this one from /proc and from inherited environment
 * variables.
 */
#include "BrowserProcess.h"

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

QString Executable(qint64 pid) {
  return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The process's parent, from /proc/<pid>/stat ("pid (name) state ppid ..."; the name may
// hold spaces and parentheses, so the fields are counted from the last ')').
qint64 ParentOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QByteArray line = stat.readAll();
  // For "70 (a) b) S 41 ...", the text after the last ')' starts with a space, which simplified()
  // strips; field 0 is then the state S and field 1 the parent, 41.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
  return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

QList<QByteArray> CommandLine(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll().split('\0');
}

}  // namespace

QSet<qint64> BrowserProcesses() {
  const qint64 parent = getppid();
  QSet<qint64> processes{parent};
  const qint64 grandparent = ParentOf(parent);
  const QString program = Executable(parent);
  // An unreadable stat gives 0 and init is 1, so neither counts as a grandparent. The empty check
  // matters because two unreadable exe links would otherwise compare equal.
  if (grandparent > 1 && !program.isEmpty() && Executable(grandparent) == program) {
    processes.insert(grandparent);
  }
  return processes;
}

bool BrowserOnX11() {
  if (qgetenv("MOZ_ENABLE_WAYLAND") == "0" || qgetenv("GDK_BACKEND").startsWith("x11")) {
    return true;
  }
  // Arguments are compared whole, so a longer option that merely starts with one of these does not
  // count.
  for (const QByteArray& argument : CommandLine(getppid())) {
    if (argument == "--ozone-platform=x11" || argument == "--ozone-platform-hint=x11") {
      return true;
    }
  }
  return false;
}

bool WaylandSession() {
  return !qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
}
