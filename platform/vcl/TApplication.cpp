// The application's parts that need no toolkit; qt/TApplication.cpp and
// windows/TApplication.cpp give the rest.
#include "TApplication.h"

#include "Dialogs.h"
#include "TForm.h"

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
