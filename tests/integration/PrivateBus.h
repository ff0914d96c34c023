#pragma once

#include <QProcess>
#include <QString>

// A session bus of the test's own: a dbus-daemon started for it and ended with it.
// DBUS_SESSION_BUS_ADDRESS points at it from the start, so the process's first bus use
// and every child started afterwards find it; start it before anything uses the bus,
// since the bus library keeps the first address it reads.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();

  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

 private:
  QProcess daemon_;
};
