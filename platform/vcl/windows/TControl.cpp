/*
 * Reads a control's bounds back from its live window, but records written bounds in the widget
 * before moving the window.
 */
#include "TControl.h"

#include "ControlWidget.h"
#include "TWinControl.h"

// A control's window: its making and its bounds.

TControl::TControl(TComponent* owner, std::unique_ptr<ControlWidget> widget)
    : TComponent(owner), widget_(std::move(widget)) {}

TControl::~TControl() {
  if (parent_ != nullptr) {
    parent_->RemoveControl(*this);
  }
}

TRect TControl::ReadBounds() const {
  HWND window = widget_->handle;
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // Screen corners become the parent's client coordinates: with the parent's client origin at
  // (100, 50), a left top of (110, 70) reads as (10, 20).
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
  return {bounds.left, bounds.top, bounds.right, bounds.bottom};
}

void TControl::WriteBounds(const TRect& bounds) {
  // Kept as asked, since the window may settle at another size; a combo box's font change and the
  // form's DPI scaling start from this.
  widget_->placed = bounds;
  if (widget_->place) {
    widget_->place(bounds);
  } else {
    MoveWindow(widget_->handle, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), TRUE);
  }
}
