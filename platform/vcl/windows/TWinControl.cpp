#include "TWinControl.h"

#include "ControlWidget.h"

// A container's window: the windows inside it, its client area and its resizes.

namespace {
// Gives the control and every control inside it the font.
void ApplyFontTree(TControl& control, HFONT font) {
  control.Widget().ApplyFont(font);
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) {
      ApplyFontTree(*container->Controls(i), font);
    }
  }
}
}  // namespace

TWinControl::TWinControl(TComponent* owner, std::unique_ptr<ControlWidget> widget)
    : TControl(owner, std::move(widget)) {
  Widget().resized = [this] { WidgetResized(); };
}

TWinControl::~TWinControl() {
  // The hooks would call back into a control that is going.
  Widget().resized = nullptr;
  while (!controls_.empty()) {
    delete controls_.back();
  }
}

TRect TWinControl::ClientRect() const {
  if (Widget().clientArea) {
    return Widget().clientArea();
  }
  RECT area{};
  GetClientRect(Widget().handle, &area);
  return {area.left, area.top, area.right, area.bottom};
}

void TWinControl::InsertWidget(TControl& control) {
  HWND window = control.Widget().handle;
  ::SetParent(window, Widget().handle);
  if (Widget().font != nullptr) {
    ApplyFontTree(control, Widget().font);
  }
  ShowWindow(window, SW_SHOWNA);
}

void TWinControl::RemoveWidget(TControl& control) {
  ShowWindow(control.Widget().handle, SW_HIDE);
  control.Widget().Park();
}
