#include "TApplication.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "ClassicStyle.h"
#include "ControlWidget.h"
#include "Dialogs.h"
#include "QtText.h"
#include "X11UnderWayland.h"

// The toolkit's application object, when this one started it.
struct TApplication::Toolkit {
  int argc = 1;
  char name[7] = "kafran";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
};

namespace {

// Cursors need a GUI application: without one there is no window to put them over.
bool HasGui() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The toolkit's message box of the flags, with the buttons captioned as the rest of the
// program is, in the given font. The style lays it out as the class library's box is: the
// icon left of the text, plain buttons centred below.
int ShowQtMessageBox(const std::string& text, const std::string& caption, int flags,
                     QWidget* parent, const QFont& font) {
  QMessageBox box(parent);
  box.setFont(font);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    const char* caption;
    int answer;
  };
  static constexpr Choice kOk{QMessageBox::Ok, "OK", IDOK};
  static constexpr Choice kCancel{QMessageBox::Cancel, "Anuluj", IDCANCEL};
  static constexpr Choice kYes{QMessageBox::Yes, "&Tak", IDYES};
  static constexpr Choice kNo{QMessageBox::No, "&Nie", IDNO};
  std::vector<Choice> choices;
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      choices = {kOk, kCancel};
      break;
    case MB_YESNOCANCEL:
      choices = {kYes, kNo, kCancel};
      break;
    case MB_YESNO:
      choices = {kYes, kNo};
      break;
    default:
      choices = {kOk};
      break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& choice : choices) {
    buttons |= choice.button;
  }
  box.setStandardButtons(buttons);
  for (const Choice& choice : choices) {
    box.button(choice.button)->setText(QString::fromUtf8(choice.caption));
  }
  // The text's row takes the height the icon beside it adds, so that a short text stands
  // level with the icon's middle, not at its top.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->setRowStretch(0, 1);
  }
  const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& choice : choices) {
    if (choice.button == chosen) {
      return choice.answer;
    }
  }
  // A box closed without a choice answers as its Cancel or No button would.
  return choices.size() == 1 ? IDOK : choices.back().answer;
}
}  // namespace

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), toolkit_(std::make_unique<Toolkit>()) {}

TApplication::~TApplication() {
  DestroyForms();
}

void TApplication::Initialize() {
  if (QCoreApplication::instance() == nullptr) {
    PreferX11UnderWayland();
    toolkit_->application = std::make_unique<QApplication>(toolkit_->argc, toolkit_->argv);
  }
  // The program looks the same on every desktop: the class library's classic controls.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
}

void TApplication::Run() {
  if (mainForm_ != nullptr) {
    mainForm_->Show();
    QApplication::exec();
  }
  DestroyForms();
  toolkit_->application.reset();
}

void TApplication::PushCursor(Cursor cursor) {
  if (HasGui()) {
    QGuiApplication::setOverrideCursor(cursor == Cursor::Busy ? Qt::WaitCursor : Qt::ArrowCursor);
  }
}

void TApplication::PopCursor() {
  if (HasGui()) {
    QGuiApplication::restoreOverrideCursor();
  }
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
  // The box belongs to the window in front, so that it stays above a form that is always
  // on top.
  QWidget* parent = QApplication::activeWindow();
  if (parent == nullptr && mainForm_ != nullptr && mainForm_->Visible()) {
    parent = mainForm_->Widget().widget;
  }
  // The box speaks in the main form's font, as the rest of the program does, even before
  // the form is shown.
  const QFont font = mainForm_ != nullptr ? mainForm_->Widget().widget->font() : QFont();
  return ShowQtMessageBox(text, caption, flags, parent, font);
}
