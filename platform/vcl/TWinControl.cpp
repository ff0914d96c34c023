/*
 * Keeps a container's children, their tab order and their layout. InsertControl and RemoveControl
 * keep controls_, tabList_ and parent_ in step with the widgets. Realign places the aligned
 * children inside the client area, and a child that is itself a container can lay out its own
 * through BoundsChanged.
 */
#include "TWinControl.h"

// What a container does whatever the toolkit; qt/TWinControl.cpp and
// windows/TWinControl.cpp put the widgets into one another.

#include <algorithm>

#include "Exceptions.h"
#include "SysUtils.h"

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) {
    RaiseIndexError("kontrolki", index);
  }
  return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::SetTabOrder(int tabOrder) {
  if (Parent() == nullptr) {
    return;
  }
  auto& siblings = Parent()->tabList_;
  // Taken out first, so the clamp counts only the others: in a list of three, a tabOrder of 9
  // becomes 2, the last place.
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  const int place = std::clamp(tabOrder, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + place, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* control : tabList_) {
    list.push_back(control);
    control->GetTabOrderList(list);
  }
}

void TWinControl::Realign() {
  // Placing the controls resizes them, and their widgets report it back.
  if (aligning_) {
    return;
  }
  aligning_ = true;
  TRect area = ClientRect();
  const auto place = [](TControl& control, const TRect& bounds) {
    control.WriteBounds({bounds.Left, bounds.Top, std::max(bounds.Right, bounds.Left),
                         std::max(bounds.Bottom, bounds.Top)});
    control.BoundsChanged();
  };
  // Tops go first, then bottoms, then client controls, whatever order they were put in: in an area
  // 100 high, a top of 30 and a bottom of 20 leave 30 to 80 for the client controls.
  for (TControl* control : controls_) {
    if (control->Align() == alTop) {
      const int height = control->Height();
      place(*control, {area.Left, area.Top, area.Right, area.Top + height});
      area.Top = std::min(area.Top + height, area.Bottom);
    }
  }
  for (TControl* control : controls_) {
    if (control->Align() == alBottom) {
      const int height = control->Height();
      place(*control, {area.Left, area.Bottom - height, area.Right, area.Bottom});
      area.Bottom = std::max(area.Bottom - height, area.Top);
    }
  }
  for (TControl* control : controls_) {
    if (control->Align() == alClient) {
      place(*control, area);
    }
  }
  aligning_ = false;
}

void TWinControl::InsertControl(TControl& control) {
  controls_.push_back(&control);
  control.parent_ = this;
  if (auto* windowed = dynamic_cast<TWinControl*>(&control)) {
    tabList_.push_back(windowed);
  }
  InsertWidget(control);
}

void TWinControl::RemoveControl(TControl& control) {
  // The widget comes out while parent_ and both lists still hold the control. A control that is no
  // TWinControl was never in tabList_, and the erase there then removes nothing.
  RemoveWidget(control);
  controls_.erase(std::find(controls_.begin(), controls_.end(), &control));
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &control), tabList_.end());
  control.parent_ = nullptr;
}
