#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "DevToolsPipe.h"

// One run of Chromium with the DevTools protocol on file descriptors 3 (Chromium reads)
// and 4 (Chromium writes), as --remote-debugging-pipe expects; no network port is
// opened. Chromium is told to end when the bridge does, a crash of the bridge included,
// and is ended with this object. Once it has ended, however it ended, what it leaves
// behind to keep a second Chromium out of its profile is removed (ProfileLeftovers.h).
class ChromiumProcess : public QObject {
  Q_OBJECT

 public:
  ChromiumProcess(QString program, QStringList arguments, QString profile,
                  QObject* parent = nullptr);
  ~ChromiumProcess() override;

  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  // Starts Chromium; false with the reason when it cannot be started.
  bool Start(QString* error);

  // The protocol's pipe; valid once started.
  DevToolsPipe* Pipe() const { return pipe_; }

  // Asks Chromium to end, and kills it when it has not ended after a while; Finished
  // follows.
  void End();

  bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
  // Chromium's process id, which its windows carry; 0 when it does not run.
  qint64 ProcessId() const { return process_.processId(); }

 Q_SIGNALS:
  // The process has ended and been reaped, so its profile is free for the next one.
  void Finished();

 private:
  QString program_;
  QStringList arguments_;
  QString profile_;
  QProcess process_;
  DevToolsPipe* pipe_ = nullptr;
};
