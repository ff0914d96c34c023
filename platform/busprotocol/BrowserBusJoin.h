#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QtGlobal>
#include <functional>

// How the processes that serve browser windows without QtDBus's adaptors (the Chromium
// bridge, the host) put a window on the bus, so that every kind of window takes the same
// names alike.
//
// Each window has a connection of its own, and the bus numbers connections in the order
// they connect: that is the order in which the collection lists the windows. Once
// connected, the window exports its object and then takes its two names, the window name
// first, so that a caller who finds the browser can post to it at once, and no name is
// seen before the object answers.
//
// No other process can take a window's names before it: both carry the window's key,
// drawn for each window from the system's random source. Should a name be taken all the
// same, the window says so on the standard error, with the holder's process id, and takes
// the names of a new key.

// The handle of this process's window with the serial (each window's serial is its own
// for the process's life): unique on the desktop and never negative, the process's id in
// the high 32 bits and the window's key in the low ones. X11 window ids fit 32 bits, so
// the two never meet. The key is drawn on first use and stays until the window's join
// draws another for a taken name; no key is given twice in a process's life.
qlonglong BrowserWindowHandle(quint32 serial);

class BrowserBusJoin {
 public:
  // Called once with why the window did not join, or with nothing when it did.
  using Joined = std::function<void(const QString& error)>;

  // How many keys a window draws before it gives up: one taken name in four billion is
  // chance; more mean that the bus refuses something else.
  static constexpr int kMostKeys = 8;

  // The window's object, which outlives the join; the name QtDBus knows its connection
  // by, unique in the process; its serial (BrowserWindowHandle); and the first part of
  // its browser name, to which the key is added
  // ("pl.kafran.InternetExplorer.chromium.host4242window7").
  BrowserBusJoin(QDBusVirtualObject* object, QString connectionName, quint32 serial,
                 QString browserNameStart);

  QDBusVirtualObject* Object() const { return object_; }
  qlonglong Handle() const { return BrowserWindowHandle(serial_); }
  // The names of the window's key now: the window name (kWindowNamePrefix and the
  // handle) and the browser name (its first part, "key" and the key in 8 hexadecimal
  // digits).
  QString WindowName() const;
  QString BrowserName() const;

  // Connects to the session bus, which numbers the connection, and exports the object.
  // It waits for the bus: windows that connect one after another are numbered in that
  // order. False with the reason when the bus refuses.
  bool Connect(QDBusConnection* connection, QString* error) const;
  // Takes the window name, then the browser name, on the connection, each answer waited
  // for (waiting) or taken as it comes; joined is called once, not after the object has
  // gone, and never before this returns unless waiting.
  void TakeNames(const QDBusConnection& connection, bool waiting, const Joined& joined) const;
  // Connects and takes the names, waiting for each answer: for a process whose windows
  // come a few at a time.
  bool JoinNow(QDBusConnection* connection, QString* error) const;

 private:
  void TakeWithKey(const QDBusConnection& connection, bool waiting, int keys,
                   const Joined& joined) const;
  // The name was taken by another process: says so, then tries a new key.
  void TakeAnotherKey(const QDBusConnection& connection, bool waiting, int keys,
                      const QString& taken, const Joined& joined) const;

  QDBusVirtualObject* object_;
  QString connectionName_;
  quint32 serial_;
  QString browserNameStart_;
};
