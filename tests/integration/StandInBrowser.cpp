/*
 * Runs the browser program as a child process. The constructor returns once the process has
 * started, which may be before it joins the bus, so callers wait for that themselves.
 */
#include "StandInBrowser.h"

#include <QProcessEnvironment>
#include <stdexcept>

namespace {

// A browser needs longer under the sanitizers, and on a busy machine longer still.
constexpr int kExitWaitMilliseconds = 30000;

}  // namespace

StandInBrowser::StandInBrowser(const QString& address) {
  // Starts from this process's environment, so that the child also gets the bus address PrivateBus
  // sets.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  QStringList arguments;
  if (!address.isEmpty()) {
    arguments.append(address);
  }
  process_.start(QStringLiteral(KAFRAN_IEXPLORE), arguments);
  if (!process_.waitForStarted()) {
    throw std::runtime_error("the stand-in browser did not start: " +
                             process_.errorString().toStdString());
  }
}

StandInBrowser::~StandInBrowser() {
  Kill();
}

void StandInBrowser::Kill() {
  // Skips a process that has already ended, so the destructor can follow an explicit Kill.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(kExitWaitMilliseconds);
  }
}

bool StandInBrowser::EndsNormally() {
  if (process_.state() != QProcess::NotRunning &&
      !process_.waitForFinished(kExitWaitMilliseconds)) {
    return false;
  }
  // The exit code is not looked at: an ending with code 1 is normal too.
  return process_.exitStatus() == QProcess::NormalExit;
}
