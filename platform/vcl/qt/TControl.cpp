/*
 * Converts between a control's bounds, held as edges, and its Qt widget's position and size.
 */
#include "TControl.h"

#include "ControlWidget.h"
#include "TWinControl.h"

// A control's Qt widget: its making and its geometry.

TControl::TControl(TComponent* owner, std::unique_ptr<ControlWidget> widget)
    : TComponent(owner), widget_(std::move(widget)) {}

// TWinControl's destructor deletes its last child until none is left, so a dying child has to
// leave its parent here.
TControl::~TControl() {
  if (parent_ != nullptr) {
    parent_->RemoveControl(*this);
  }
}

TRect TControl::ReadBounds() const {
  const QRect geometry = widget_->widget->geometry();
  // Right and bottom lie one past the last pixel: x 10 with width 5 gives 15, where QRect::right()
  // would give 14.
  return {geometry.x(), geometry.y(), geometry.x() + geometry.width(),
          geometry.y() + geometry.height()};
}

void TControl::WriteBounds(const TRect& bounds) {
  widget_->widget->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}
