#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

// MessageBox below is a macro on Windows (MessageBoxA): this header and every caller see
// it the same way because both take the flags from here.
#include "Dialogs.h"
#include "TComponent.h"
#include "TForm.h"

// A form made by TApplication::CreateForm: its OnDestroy runs first when it is destroyed,
// while the form's own members are still there.
template <class TFormClass>
class TCreatedForm final : public TFormClass {
 public:
  explicit TCreatedForm(TComponent* owner) : TFormClass(owner) {}
  ~TCreatedForm() override { this->DoDestroy(); }
};

// The application: its title, its forms, its message loop, and the one place where the
// handlers of every control run and where their errors are shown.
class TApplication : public TComponent {
 public:
  // What a message box was asked to show.
  struct MessageBoxCall {
    std::string Text;
    std::string Caption;
    int Flags = 0;
  };
  // Answers message boxes in place of the user: gets what the box shows and returns the
  // answer (IDYES, IDNO, IDOK, ...).
  using MessageBoxSeam = std::function<int(const MessageBoxCall&)>;

  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Starts the toolkit, unless the program has started it already.
  void Initialize();

  // Labels the program to the user and captions the error boxes.
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Builds a form owned by the application, stores it in the reference, then runs its
  // OnCreate; an error there is shown and the form stays. The first form made is the main
  // form. A form deleted later runs its OnDestroy first.
  template <class TFormClass>
  void CreateForm(TFormClass** reference) {
    auto* form = new TCreatedForm<TFormClass>(this);
    *reference = form;
    FormCreated(*form);
  }

  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and handles the user's input until it is closed; then destroys
  // the forms and stops the toolkit.
  void Run();

  // Runs an event handler; an error it raises is shown by ShowException and the program
  // goes on. Every control runs its handlers through here. An empty handler does nothing.
  void DispatchEvent(const std::function<void()>& handler);

  // Shows the error's message in a message box with an error icon, captioned with the
  // title.
  void ShowException(const std::exception& error);

  // Shows a modal message box with the buttons and icon the flags give (Dialogs.h) and
  // returns the user's answer. Every modal box of the program goes through here.
  int MessageBox(const std::string& text, const std::string& caption, int flags);

  // Lets the seam answer every message box from now on; an empty seam gives the boxes
  // back to the user.
  void SetMessageBoxSeam(MessageBoxSeam seam) { messageBoxSeam_ = std::move(seam); }

 private:
  friend class TForm;
  struct Toolkit;
  class CursorScope;

  // The cursors the application puts over all its windows.
  enum class Cursor { Busy, Arrow };

  // What each toolkit gives the policy above. ShowMessageBox shows the toolkit's modal box
  // for the flags, owned by the window in front, and returns the user's answer.
  // PushCursor puts the cursor over every window of the program, over any cursor pushed
  // before; PopCursor brings back the one before it. Neither raises.
  int ShowMessageBox(const std::string& text, const std::string& caption, int flags);
  static void PushCursor(Cursor cursor);
  static void PopCursor();

  void FormCreated(TForm& form);
  void FormDestroyed(TForm& form);
  void DestroyForms();

  std::string title_;
  TForm* mainForm_ = nullptr;
  MessageBoxSeam messageBoxSeam_;
  std::unique_ptr<Toolkit> toolkit_;
};

// The program's one application object.
extern TApplication* Application;
