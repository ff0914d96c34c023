#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QString>
#include <QToolBar>
#include <memory>
#include <optional>

#include "X11Frame.h"

// The stand-in browser's one window: a menu bar, an address bar, a tool bar, a status
// bar and a page area that shows the address. It fetches nothing.
class BrowserWindow : public QMainWindow {
 public:
  enum class Bar { Menu, Address, Tool, Status };

  explicit BrowserWindow(const QString& address);

  QString Address() const { return address_; }
  // Shows the address at once: in the page area, the address bar and the title.
  void Navigate(const QString& address);

  // Where the frame stands now, in screen pixels, after the window manager has had its
  // say.
  QRect Frame();
  // Each setter changes one edge of the rectangle last asked for and asks for the whole
  // rectangle again, so that writes arriving back to back, in any order, end with the
  // frame where the last of them asked, even while the window manager is still working
  // on the earlier ones. Once the frame stands where asked, the setters start from the
  // frame itself again.
  void SetFrameLeft(int left);
  void SetFrameTop(int top);
  void SetFrameWidth(int width);
  void SetFrameHeight(int height);

  bool IsBarShown(Bar bar) const;
  void ShowBar(Bar bar, bool shown);

  // A handle unique on the desktop: the X11 window id on X11. Elsewhere (Qt's offscreen
  // platform numbers its windows from 1 in every process) the process id in the high
  // 32 bits and the platform's window id in the low ones; X11 ids fit 32 bits, so the
  // two forms never meet.
  qlonglong Handle();

  // Closes the window as Close on its system menu would, once the caller has returned.
  void CloseSoon();

 private:
  QWidget* BarWidget(Bar bar) const;
  // The X11 frame of the window, made on first use; none on other platforms.
  X11Frame* X11();
  QRect Wanted();
  void Place(const QRect& frame);
  void ForgetWantedOnceThere();

  std::unique_ptr<X11Frame> x11_;
  // The rectangle last asked for, until the frame stands there.
  std::optional<QRect> wanted_;
  QString address_;
  QLabel* page_;
  QLineEdit* addressEdit_;
  QToolBar* addressBar_;
  QToolBar* toolBar_;
};
