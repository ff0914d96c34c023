#include "TButton.h"

#include "ControlWidget.h"
#include "WideText.h"

TButton::TButton(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlWidget>(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON)) {
  // The system's button reports a click with the mouse or the space bar alike.
  Widget().command = [this](WORD code) {
    if (code == BN_CLICKED) {
      Click();
    }
  };
}

void TButton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  SetWindowTextW(Widget().handle, ToWide(caption_).c_str());
}
