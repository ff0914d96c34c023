#include "ChromiumProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QTimer>
#include <csignal>
#include <cstring>
#include <utility>

#include "ProfileLeftovers.h"

namespace {

// How long Chromium gets to close its profile when told to end, before it is killed.
constexpr int kEndWaitMilliseconds = 10000;

// The file descriptors the child's ends are kept at until the child moves them to 3 and
// 4: high enough never to be 3 or 4 themselves.
constexpr int kLowestSpareFd = 10;

struct PipeEnds {
  int read = -1;
  int write = -1;
};

bool OpenPipe(PipeEnds* ends) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return false;
  }
  ends->read = ::fcntl(fds[0], F_DUPFD_CLOEXEC, kLowestSpareFd);
  ends->write = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kLowestSpareFd);
  ::close(fds[0]);
  ::close(fds[1]);
  return ends->read >= 0 && ends->write >= 0;
}

void CloseEnds(const PipeEnds& ends) {
  for (const int fd : {ends.read, ends.write}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

}  // namespace

ChromiumProcess::ChromiumProcess(QString program, QStringList arguments, QString profile,
                                 QObject* parent)
    : QObject(parent),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      profile_(std::move(profile)) {
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.setStandardInputFile(QProcess::nullDevice());
  // Also while this object goes: waitForFinished in the destructor emits it.
  connect(&process_, &QProcess::finished, this, [this] {
    RemoveProfileLeftovers(profile_);
    Q_EMIT Finished();
  });
}

ChromiumProcess::~ChromiumProcess() {
  if (IsRunning()) {
    process_.terminate();
    if (!process_.waitForFinished(kEndWaitMilliseconds)) {
      process_.kill();
      process_.waitForFinished(kEndWaitMilliseconds);
    }
  }
}

void ChromiumProcess::End() {
  if (!IsRunning()) {
    return;
  }
  process_.terminate();
  QTimer::singleShot(kEndWaitMilliseconds, this, [this] {
    if (IsRunning()) {
      process_.kill();
    }
  });
}

bool ChromiumProcess::Start(QString* error) {
  PipeEnds commands;  // the bridge writes, Chromium reads on fd 3
  PipeEnds messages;  // Chromium writes on fd 4, the bridge reads
  if (!OpenPipe(&commands) || !OpenPipe(&messages)) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    CloseEnds(commands);
    CloseEnds(messages);
    return false;
  }
  const pid_t bridge = ::getpid();
  const int childReads = commands.read;
  const int childWrites = messages.write;
  // Runs in the child between fork and exec: only calls that are safe there.
  process_.setChildProcessModifier([bridge, childReads, childWrites] {
    if (::dup2(childReads, 3) < 0 || ::dup2(childWrites, 4) < 0) {
      ::_exit(127);
    }
    // Chromium ends with the bridge, however the bridge ends; a bridge that ended
    // before this line leaves the child to the init process, so it gives up.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != bridge) {
      ::_exit(127);
    }
  });
  // Under a Wayland session only X11 (XWayland) lets Chromium put a window where the
  // bridge asks: a Wayland client may not place its own windows.
  QStringList arguments = arguments_;
  if (!qEnvironmentVariableIsEmpty("DISPLAY") && (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                                                  qgetenv("XDG_SESSION_TYPE") == "wayland")) {
    arguments.prepend(QStringLiteral("--ozone-platform=x11"));
  }
  process_.start(program_, arguments);
  const bool started = process_.waitForStarted();
  ::close(childReads);
  ::close(childWrites);
  if (!started) {
    *error = process_.errorString();
    ::close(commands.write);
    ::close(messages.read);
    return false;
  }
  pipe_ = new DevToolsPipe(commands.write, messages.read, this);
  return true;
}
