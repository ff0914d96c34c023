#pragma once

#include <QDBusAbstractAdaptor>

#include "BrowserWindow.h"

// The browser's own interface on the bus: its window's address, frame and bars. The
// interface is pl.kafran.InternetExplorer.WebBrowser2.xml in the bus protocol, which moc
// cannot read: the stand-in's tests hold what QtDBus makes of this class equal to it.
class BrowserAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "pl.kafran.InternetExplorer.WebBrowser2")
  Q_PROPERTY(QString LocationURL READ LocationURL)
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(int Top READ Top WRITE SetTop)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(qlonglong HWND READ HWND)
  Q_PROPERTY(bool AddressBar READ AddressBar WRITE SetAddressBar)
  Q_PROPERTY(bool StatusBar READ StatusBar WRITE SetStatusBar)
  Q_PROPERTY(bool MenuBar READ MenuBar WRITE SetMenuBar)
  Q_PROPERTY(int ToolBar READ ToolBar WRITE SetToolBar)

 public:
  explicit BrowserAdaptor(BrowserWindow* window);

  QString LocationURL() const { return window_->Address(); }
  int Left() const { return window_->Frame().x(); }
  void SetLeft(int value) { window_->SetFrameLeft(value); }
  int Top() const { return window_->Frame().y(); }
  void SetTop(int value) { window_->SetFrameTop(value); }
  int Width() const { return window_->Frame().width(); }
  void SetWidth(int value) { window_->SetFrameWidth(value); }
  int Height() const { return window_->Frame().height(); }
  void SetHeight(int value) { window_->SetFrameHeight(value); }
  qlonglong HWND() const { return window_->Handle(); }
  bool AddressBar() const { return window_->IsBarShown(BrowserWindow::Bar::Address); }
  void SetAddressBar(bool shown) { window_->ShowBar(BrowserWindow::Bar::Address, shown); }
  bool StatusBar() const { return window_->IsBarShown(BrowserWindow::Bar::Status); }
  void SetStatusBar(bool shown) { window_->ShowBar(BrowserWindow::Bar::Status, shown); }
  bool MenuBar() const { return window_->IsBarShown(BrowserWindow::Bar::Menu); }
  void SetMenuBar(bool shown) { window_->ShowBar(BrowserWindow::Bar::Menu, shown); }
  // Internet Explorer's ToolBar is a number: 0 hides the tool bars, anything else shows
  // them.
  int ToolBar() const { return window_->IsBarShown(BrowserWindow::Bar::Tool) ? 1 : 0; }
  void SetToolBar(int shown) { window_->ShowBar(BrowserWindow::Bar::Tool, shown != 0); }

 public Q_SLOTS:
  // Shows the address at once; nothing is fetched.
  void Navigate2(const QString& url) { window_->Navigate(url); }

 private:
  BrowserWindow* window_;
};
