// The application's parts that need no toolkit: the handlers' policy and the message-box
// seam. qt/TApplication.cpp and windows/TApplication.cpp give the box, the cursor and the
// message loop.
#include "TApplication.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "TForm.h"

namespace {
TApplication theApplication(nullptr);
}  // namespace

TApplication* Application = &theApplication;

// Shows a cursor over every window of the program while it lives.
class TApplication::CursorScope {
 public:
  explicit CursorScope(Cursor cursor) { PushCursor(cursor); }
  ~CursorScope() { PopCursor(); }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;
};

void TApplication::DispatchEvent(const std::function<void()>& handler) {
  if (!handler) {
    return;
  }
  try {
    // A handler may wait seconds on browser windows, and the window does not repaint
    // meanwhile: the busy cursor says so. It goes before an error is shown.
    const CursorScope busy(Cursor::Busy);
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception("Nieznany błąd."));
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  if (messageBoxSeam_) {
    return messageBoxSeam_(MessageBoxCall{text, caption, flags});
  }
  // A box shown in the middle of a handler waits for the user, not the other way round.
  const CursorScope waitingForTheUser(Cursor::Arrow);
  return ShowMessageBox(text, caption, flags);
}

void TApplication::ShowException(const std::exception& error) {
  MessageBox(error.what(), title_, MB_OK | MB_ICONERROR);
}

void TApplication::FormCreated(TForm& form) {
  if (mainForm_ == nullptr) {
    mainForm_ = &form;
  }
  form.DoCreate();
}

void TApplication::FormDestroyed(TForm& form) {
  if (mainForm_ == &form) {
    mainForm_ = nullptr;
  }
}

void TApplication::DestroyForms() {
  while (ComponentCount() > 0) {
    delete Component(ComponentCount() - 1);
  }
}
