#pragma once

#include <QObject>

#include "BrowserWindow.h"

// Puts the browser on the session bus once its window is first on screen, so that no
// caller finds a browser whose window does not exist yet. The window's name comes
// before the browser's, so that a caller that finds the browser can post to its window
// at once. Leaving the bus needs nothing: the process ends when its window closes.
class BusRegistration : public QObject {
 public:
  // Watches the window; create it before the window is shown.
  explicit BusRegistration(BrowserWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Register();

  BrowserWindow* window_;
  bool registered_ = false;
};
