#pragma once

#include <QProcess>
#include <QString>

// A stand-in browser process on Qt's offscreen platform, opened at the address given
// (its own default without one) and killed with this object if still running.
class StandInBrowser {
 public:
  explicit StandInBrowser(const QString& address = QString());
  ~StandInBrowser();

  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;

  // Ends the process at once, as kill -9 does, and waits for it.
  void Kill();

  // Whether the process ended by itself (not by a signal) within the wait.
  bool EndsNormally();

  // The process the launcher started as, which the stand-in browser goes on in.
  qint64 ProcessId() const { return process_.processId(); }

 private:
  QProcess process_;
};
