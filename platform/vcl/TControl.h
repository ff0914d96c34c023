#pragma once

#include <memory>

#include "TComponent.h"
#include "TRect.h"

class TWinControl;
struct ControlWidget;

// How a control is placed in its parent: at its own bounds, or along an edge.
// Aligned controls are laid out in the order they were put into the parent: those at the
// top first, stacked downwards at the parent's full client width; then those at the
// bottom, stacked upwards; then those that fill what is left.
enum TAlign { alNone, alTop, alBottom, alClient };

// A control: a component with a place on screen inside its parent.
class TControl : public TComponent {
 public:
  // Takes the control out of its parent and destroys its widget.
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }

  // Moves the control into the parent, after the controls already there, or off screen
  // when the parent is none.
  void SetParent(TWinControl* parent);

  // The bounds in pixels, relative to the parent's top-left corner (for a form, on the
  // screen and including its frame).
  int Left() const { return BoundsRect().Left; }
  int Top() const { return BoundsRect().Top; }
  int Width() const { return BoundsRect().Width(); }
  int Height() const { return BoundsRect().Height(); }
  TRect BoundsRect() const { return ReadBounds(); }

  // Moves and sizes the control; the parent then lays out its aligned controls again,
  // which may override what was set here (an aligned control keeps only its height).
  // Negative sizes count as 0.
  void SetBounds(int left, int top, int width, int height);
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);

  // The widget behind the control, for the layer itself.
  ControlWidget& Widget() const { return *widget_; }

 protected:
  // Takes over the widget, which stays hidden until the control has a parent.
  TControl(TComponent* owner, std::unique_ptr<ControlWidget> widget);

  // Reads and writes the widget's bounds; a form counts its frame in.
  virtual TRect ReadBounds() const;
  virtual void WriteBounds(const TRect& bounds);

  // Called once the control's bounds have changed.
  virtual void BoundsChanged() {}

 private:
  friend class TWinControl;

  std::unique_ptr<ControlWidget> widget_;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
};
