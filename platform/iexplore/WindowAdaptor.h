#pragma once

#include <QDBusAbstractAdaptor>

#include "BrowserWindow.h"

// The window's message queue on the bus, where PostMessageA delivers. The interface is
// pl.kafran.Window.xml in the bus protocol, which moc cannot read: the stand-in's tests
// hold what QtDBus makes of this class equal to it.
class WindowAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "pl.kafran.Window")

 public:
  explicit WindowAdaptor(BrowserWindow* window);

 public Q_SLOTS:
  // WM_SYSCOMMAND with SC_CLOSE closes the window as Close on its system menu would;
  // every other message is ignored, as a window ignores what it does not handle.
  Q_NOREPLY void PostMessage(uint message, qulonglong wParam, qlonglong lParam);

 private:
  BrowserWindow* window_;
};
