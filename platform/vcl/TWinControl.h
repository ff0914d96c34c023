#pragma once

#include <memory>
#include <vector>

#include "TControl.h"

// A control that can hold other controls and take the keyboard focus. It lays out its
// aligned controls (see TAlign) whenever its size or theirs changes, and destroys the
// controls it holds when it is destroyed, the last put in first.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // The controls put into this one, in the order they were put in.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Raises EStringListError naming the index when there is no such control.
  TControl* Controls(int index) const;

  // Moves the control to this place in its parent's tab order, from 0 (clamped to the
  // controls present), and the others after it one place on; nothing without a parent.
  void SetTabOrder(int tabOrder);

  // Whether the user reaches the control with the Tab key.
  virtual bool TabStop() const { return false; }

  // Appends every control inside this one, depth first, each parent before the controls
  // it holds, siblings in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;

  // The area the aligned controls share, relative to the control's top-left corner: the
  // whole control, less its border and (for a group box) its caption.
  virtual TRect ClientRect() const;

  // Lays out the aligned controls within the client area.
  void Realign();

 protected:
  TWinControl(TComponent* owner, std::unique_ptr<ControlWidget> widget);

  // Puts a control's widget into this control's widget, and takes it out again.
  virtual void InsertWidget(TControl& control);
  virtual void RemoveWidget(TControl& control);

  // Called when the toolkit resized the widget (the user, the window manager or a
  // containing widget's own layout did).
  virtual void WidgetResized() { Realign(); }

  void BoundsChanged() override { Realign(); }

 private:
  friend class TControl;
  friend class WidgetWatcher;

  void InsertControl(TControl& control);
  void RemoveControl(TControl& control);

  std::vector<TControl*> controls_;
  // The controls that are TWinControls, in tab order.
  std::vector<TWinControl*> tabList_;
  bool aligning_ = false;
};
