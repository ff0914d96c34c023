#include "BrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "CascadePlace.h"
#include "Xcb.h"

namespace {

bool OnX11() {
  return QApplication::platformName() == QStringLiteral("xcb");
}

}  // namespace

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
  // The icon of the browser's desktop entry (packaging/), carried in the program.
  setWindowIcon(QIcon(QStringLiteral(":/icons/pl.kafran.InternetExplorer.svg")));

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
  // Placed before the native window exists, the position is the frame's.
  if (OnX11() && screen() != nullptr) {
    move(TakeCascadePlace(QtXcbConnection(), size(), screen()->availableGeometry()));
  }
  Navigate(address);
}

void BrowserWindow::Navigate(const QString& address) {
  address_ = address;
  page_->setText(address);
  addressEdit_->setText(address);
  setWindowTitle(QStringLiteral("%1 - Internet Explorer").arg(address));
}

QRect BrowserWindow::Frame() {
  X11Frame* x11 = X11();
  return x11 != nullptr ? x11->Read() : frameGeometry();
}

void BrowserWindow::SetFrameLeft(int left) {
  QRect frame = Wanted();
  frame.moveLeft(left);
  Place(frame);
}

void BrowserWindow::SetFrameTop(int top) {
  QRect frame = Wanted();
  frame.moveTop(top);
  Place(frame);
}

void BrowserWindow::SetFrameWidth(int width) {
  QRect frame = Wanted();
  frame.setWidth(width);
  Place(frame);
}

void BrowserWindow::SetFrameHeight(int height) {
  QRect frame = Wanted();
  frame.setHeight(height);
  Place(frame);
}

X11Frame* BrowserWindow::X11() {
  if (!x11_ && OnX11()) {
    x11_ = std::make_unique<X11Frame>(QtXcbConnection(), static_cast<xcb_window_t>(winId()));
    x11_->OnConfigured = [this] { ForgetWantedOnceThere(); };
    // New extents change the inside a frame of the asked size leaves.
    x11_->OnExtentsChanged = [this] {
      if (wanted_) {
        x11_->Place(*wanted_);
      }
    };
  }
  return x11_.get();
}

QRect BrowserWindow::Wanted() {
  return wanted_.value_or(Frame());
}

void BrowserWindow::Place(const QRect& frame) {
  wanted_ = frame;
  if (X11Frame* x11 = X11()) {
    x11->Place(frame);
  } else {
    // Elsewhere Qt's geometry is the platform's own: move() places the frame, resize()
    // sets its inside.
    move(frame.topLeft());
    resize(frame.size() - (frameGeometry().size() - size()));
  }
  ForgetWantedOnceThere();
}

void BrowserWindow::ForgetWantedOnceThere() {
  if (wanted_ && Frame() == *wanted_) {
    wanted_.reset();
  }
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
