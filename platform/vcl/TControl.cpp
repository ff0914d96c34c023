#include "TControl.h"

#include <algorithm>

#include "ControlWidget.h"
#include "TWinControl.h"

TControl::TControl(TComponent* owner, std::unique_ptr<ControlWidget> widget)
    : TComponent(owner), widget_(std::move(widget)) {}

TControl::~TControl() {
  if (parent_ != nullptr) {
    parent_->RemoveControl(*this);
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) {
    return;
  }
  if (parent_ != nullptr) {
    TWinControl* oldParent = parent_;
    oldParent->RemoveControl(*this);
    oldParent->Realign();
  }
  if (parent != nullptr) {
    parent->InsertControl(*this);
    parent->Realign();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  WriteBounds({left, top, left + std::max(width, 0), top + std::max(height, 0)});
  BoundsChanged();
  if (parent_ != nullptr) {
    parent_->Realign();
  }
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ != nullptr) {
    parent_->Realign();
  }
}

TRect TControl::ReadBounds() const {
  const QRect geometry = widget_->widget->geometry();
  return {geometry.x(), geometry.y(), geometry.x() + geometry.width(),
          geometry.y() + geometry.height()};
}

void TControl::WriteBounds(const TRect& bounds) {
  widget_->widget->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}
