#include "BrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

BrowserWindow::BrowserWindow(const QString& address)
    : page_(new QLabel(this)),
      addressEdit_(new QLineEdit(this)),
      addressBar_(new QToolBar(QStringLiteral("Pasek adresu"), this)),
      toolBar_(new QToolBar(QStringLiteral("Pasek narzędzi"), this)) {
  // Qt's offscreen platform draws no frame but gives every window a made-up one, and
  // nudges a window whose inside would start off screen back by that frame on every
  // move and resize. Without it a window goes wherever it is sent, negative places
  // included, as on a real screen.
  if (QApplication::platformName() == QStringLiteral("offscreen")) {
    setWindowFlag(Qt::FramelessWindowHint);
  }
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));

  QAction* home = toolBar_->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                      QStringLiteral("Strona główna"));
  connect(home, &QAction::triggered, this, [this] { Navigate(QStringLiteral("about:blank")); });
  addToolBar(toolBar_);

  addressBar_->addWidget(new QLabel(QStringLiteral("Adres "), addressBar_));
  addressBar_->addWidget(addressEdit_);
  connect(addressEdit_, &QLineEdit::returnPressed, this,
          [this] { Navigate(addressEdit_->text()); });
  addToolBarBreak();
  addToolBar(addressBar_);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&Plik"));
  file->addAction(QStringLiteral("&Zamknij"), this, &QWidget::close);
  QMenu* view = menuBar()->addMenu(QStringLiteral("&Widok"));
  view->addAction(toolBar_->toggleViewAction());
  view->addAction(addressBar_->toggleViewAction());

  page_->setAlignment(Qt::AlignCenter);
  page_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  page_->setWordWrap(true);
  setCentralWidget(page_);
  statusBar()->showMessage(QStringLiteral("Gotowe"));

  resize(800, 600);
  Navigate(address);
}

void BrowserWindow::Navigate(const QString& address) {
  address_ = address;
  page_->setText(address);
  addressEdit_->setText(address);
  setWindowTitle(QStringLiteral("%1 - Internet Explorer").arg(address));
}

// For a window, move() places the frame.
void BrowserWindow::SetFrameLeft(int left) {
  move(left, frameGeometry().y());
}

void BrowserWindow::SetFrameTop(int top) {
  move(frameGeometry().x(), top);
}

// resize() sets the inside of the frame, so the frame's own share comes off first.
void BrowserWindow::SetFrameWidth(int width) {
  resize(width - (frameGeometry().width() - geometry().width()), geometry().height());
}

void BrowserWindow::SetFrameHeight(int height) {
  resize(geometry().width(), height - (frameGeometry().height() - geometry().height()));
}

bool BrowserWindow::IsBarShown(Bar bar) const {
  return !BarWidget(bar)->isHidden();
}

void BrowserWindow::ShowBar(Bar bar, bool shown) {
  BarWidget(bar)->setVisible(shown);
}

QWidget* BrowserWindow::BarWidget(Bar bar) const {
  switch (bar) {
    case Bar::Menu:
      return menuBar();
    case Bar::Address:
      return addressBar_;
    case Bar::Tool:
      return toolBar_;
    case Bar::Status:
      return statusBar();
  }
  return nullptr;
}

qlonglong BrowserWindow::Handle() {
  const auto id = static_cast<qulonglong>(winId());
  if (QApplication::platformName() == QStringLiteral("xcb")) {
    return static_cast<qlonglong>(id);
  }
  const auto pid = static_cast<qulonglong>(QApplication::applicationPid());
  return static_cast<qlonglong>((pid << 32) | (id & 0xFFFFFFFFU));
}

void BrowserWindow::CloseSoon() {
  QTimer::singleShot(0, this, &QWidget::close);
}
