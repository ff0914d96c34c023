/*
 * Moves a control between parents and sets its bounds and alignment, having the parent lay out its
 * controls again after a change.
 */
#include "TControl.h"

// What a control does whatever the toolkit; qt/TControl.cpp and windows/TControl.cpp
// hold its widget.

#include <algorithm>

#include "TWinControl.h"

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) {
    return;
  }
  if (parent_ != nullptr) {
    // Held in a local so that the Realign call does not depend on what RemoveControl leaves in
    // parent_.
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
