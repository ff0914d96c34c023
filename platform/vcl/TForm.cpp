#include "TForm.h"

// What a form does whatever the toolkit; qt/TForm.cpp and windows/TForm.cpp hold its
// window.
#include "TApplication.h"

void TForm::DoCreate() {
  Application->DispatchEvent(OnCreate);
}

void TForm::DoDestroy() {
  if (!destroyed_) {
    destroyed_ = true;
    Application->DispatchEvent(OnDestroy);
  }
}
