#include "TForm.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ControlWidget.h"
#include "QtText.h"
#include "TApplication.h"

// Hears a form's window being shown, moved, resized, activated and closed. A window
// manager has framed the window by the time it activates it: the frame is looked at then
// too, as a loaded desktop may frame it after the moves Qt reports.
class FormWatcher : public QObject {
 public:
  explicit FormWatcher(TForm& form) : form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowActivate:
        form_.FrameChanged();
        break;
      case QEvent::Close:
        if (Application->MainForm() == &form_) {
          QCoreApplication::quit();
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TForm& form_;
};

namespace {

// Ties the program's windows to its desktop entry (packaging/pl.kafran.Kafran.desktop.in):
// a dock finds the launcher by this name where the window system passes it on (Wayland),
// by the window class the entry names on X11, and shows the entry's icon, which the
// program carries as a resource. Message boxes get the icon too.
void TieToDesktopEntry() {
  QGuiApplication::setDesktopFileName(QStringLiteral("pl.kafran.Kafran"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/pl.kafran.Kafran.svg")));
}

}  // namespace

// Runs an action when the window is first exposed. By then a window manager has framed
// it, so the frame's extents are known; before that they are not.
class FirstExposure : public QObject {
 public:
  explicit FirstExposure(std::function<void()> action) : action_(std::move(action)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      action_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

TForm::TForm(TComponent* owner) : TWinControl(owner, std::make_unique<ControlWidget>(new QWidget)) {
  Widget().watchers.push_back(std::make_unique<FormWatcher>(*this));
}

TForm::~TForm() {
  Widget().watchers.clear();
  Application->FormDestroyed(*this);
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Widget().widget->setWindowTitle(ToQString(caption_));
}

void TForm::SetFormStyle(TFormStyle formStyle) {
  Widget().widget->setWindowFlag(Qt::WindowStaysOnTopHint, formStyle == fsStayOnTop);
}

void TForm::SetFont(const TFont& font) {
  // The typefaces of the same build and width as the class library's own, in order of
  // likeness, before whatever sans serif the system has.
  QFont qtFont;
  qtFont.setFamilies({ToQString(font.Name), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")});
  qtFont.setStyleHint(QFont::SansSerif);
  qtFont.setPixelSize(std::max(font.Height, 1));
  Widget().widget->setFont(qtFont);
}

void TForm::Show() {
  QWidget* window = Widget().widget;
  const bool firstShow = !window->isVisible();
  if (QGuiApplication::desktopFileName().isEmpty()) {
    TieToDesktopEntry();
  }
  if (position_ == poDesktopCenter) {
    CentreOnDesktop();
  }
  UpdateTabChain();
  window->show();
  // Centred before it had a frame, the window is centred again once the frame is known.
  if (firstShow && position_ == poDesktopCenter && window->windowHandle() != nullptr) {
    auto centre = std::make_unique<FirstExposure>([this] { CentreOnDesktop(); });
    window->windowHandle()->installEventFilter(centre.get());
    Widget().watchers.push_back(std::move(centre));
  }
}

bool TForm::Visible() const {
  return Widget().widget->isVisible();
}

TWinControl* TForm::ActiveControl() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != Widget().widget) {
    return nullptr;
  }
  // The list runs from parents to the controls inside them, so the last match is the
  // innermost control around the focused widget.
  std::vector<TWinControl*> controls;
  GetTabOrderList(controls);
  TWinControl* active = nullptr;
  for (TWinControl* control : controls) {
    const QWidget* widget = control->Widget().widget;
    if (widget == focus || widget->isAncestorOf(focus)) {
      active = control;
    }
  }
  return active;
}

TRect TForm::ReadBounds() const {
  const QRect client = Widget().widget->geometry();
  return {client.x() - frame_.Left, client.y() - frame_.Top,
          client.x() + client.width() + frame_.Right, client.y() + client.height() + frame_.Bottom};
}

void TForm::WriteBounds(const TRect& bounds) {
  Widget().widget->setGeometry(bounds.Left + frame_.Left, bounds.Top + frame_.Top,
                               std::max(bounds.Width() - frame_.Left - frame_.Right, 0),
                               std::max(bounds.Height() - frame_.Top - frame_.Bottom, 0));
}

void TForm::FrameChanged() {
  QWidget* window = Widget().widget;
  if (!window->isVisible()) {
    return;
  }
  const QRect outer = window->frameGeometry();
  const QRect client = window->geometry();
  const TRect frame{client.x() - outer.x(), client.y() - outer.y(),
                    outer.x() + outer.width() - client.x() - client.width(),
                    outer.y() + outer.height() - client.y() - client.height()};
  if (frame == frame_) {
    return;
  }
  // The window keeps its outer size: the client area gives up what the new frame takes.
  const TRect bounds = ReadBounds();
  frame_ = frame;
  SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  if (position_ == poDesktopCenter) {
    CentreOnDesktop();
  }
}

void TForm::CentreOnDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect desktop = screen->virtualGeometry();
  // What the window manager's frame adds beyond the frame the bounds already include
  // (nothing before the window is framed, or without a window manager): the whole frame
  // is centred, not its inside.
  const QWindow* handle = Widget().widget->windowHandle();
  const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
  const QMargins extra(margins.left() - frame_.Left, margins.top() - frame_.Top,
                       margins.right() - frame_.Right, margins.bottom() - frame_.Bottom);
  const int width = Width();
  const int height = Height();
  const int left =
      desktop.x() + (desktop.width() - (width + extra.left() + extra.right())) / 2 + extra.left();
  const int top =
      desktop.y() + (desktop.height() - (height + extra.top() + extra.bottom())) / 2 + extra.top();
  SetBounds(left, top, width, height);
}

void TForm::UpdateTabChain() {
  std::vector<TWinControl*> controls;
  GetTabOrderList(controls);
  QWidget* previous = nullptr;
  for (TWinControl* control : controls) {
    if (!control->TabStop()) {
      continue;
    }
    QWidget* widget = control->Widget().widget;
    if (previous != nullptr) {
      QWidget::setTabOrder(previous, widget);
    } else if (Widget().widget->focusWidget() == nullptr) {
      // The first control in tab order has the focus when the window first becomes active.
      widget->setFocus();
    }
    previous = widget;
  }
}
