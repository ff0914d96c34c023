#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The Chromium bridge as a process of the test's own, with headless Chromium and a
// fresh profile that goes with it. The constructor returns once the bridge is on the
// session bus; Chromium's windows may still be on their way.
class BridgeProcess {
 public:
  // A folder of the test's own that the bridge and its Chromium see in place of a folder
  // of the system, in a mount namespace of their own: the system's stays as it is.
  struct FolderInPlace {
    QString folder;
    QString systemFolder;
  };

  // Addresses Chromium opens at start; none starts Chromium only when a window is asked
  // for. The flags go to Chromium on every start, after headless mode unless Chromium is
  // to show its windows on the display.
  explicit BridgeProcess(const QStringList& addresses = {}, const QStringList& flags = {},
                         bool headless = true, const QList<FolderInPlace>& inPlace = {});
  // Ends the bridge, as SIGTERM does, and waits for it.
  ~BridgeProcess();

  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  // The command that runs a program in a mount namespace of its own on this machine
  // (as root, or in a user namespace), or none when the kernel allows neither.
  static QStringList NamespaceCommand();

  qint64 Pid() const { return process_.processId(); }
  QString Profile() const { return profile_.path(); }

  // Sends the signal to the bridge and waits for it to end.
  void EndWith(int signal);

  // Asks the bridge for a new window at the address over the bus, as the launcher does;
  // the bus's error text, empty when the window opened.
  QString OpenWindow(const QString& address) const;

  // The processes other than the bridge whose command line names the profile: Chromium
  // and its helpers.
  QList<qint64> ChromiumProcesses() const;
  // The Chromium process the bridge started (its child), or 0.
  qint64 ChromiumPid() const;

 private:
  QTemporaryDir profile_;
  QProcess process_;
};
