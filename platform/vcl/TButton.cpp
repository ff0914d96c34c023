#include "TButton.h"

// What a button does whatever the toolkit; qt/TButton.cpp and windows/TButton.cpp hold
// its widget.
#include "TApplication.h"

void TButton::Click() {
  Application->DispatchEvent(OnClick);
}
