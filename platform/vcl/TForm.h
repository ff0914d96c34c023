#pragma once

#include <functional>
#include <string>

#include "TFont.h"
#include "TWinControl.h"

// Where a form appears when it is shown: at its own bounds, or centred on the desktop.
enum TPosition { poDesigned, poDesktopCenter };

// How a form stands among the other windows: as usual, or always on top of them.
enum TFormStyle { fsNormal, fsStayOnTop };

// A top-level window. Its bounds are those of the whole window, frame included; the
// controls inside share its client area. Forms are made by TApplication::CreateForm, which
// runs OnCreate once the form is built and makes OnDestroy run first when it is destroyed.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  void SetPosition(TPosition position) { position_ = position; }

  void SetFormStyle(TFormStyle formStyle);

  // Sets the typeface of the form and of every control in it. A typeface that is not
  // installed gives way to the closest sans serif that is.
  void SetFont(const TFont& font);

  // Shows the window: in the middle of the desktop when its position says so, with the
  // Tab key going through the controls in their tab order.
  void Show();
  bool Visible() const;

  // The control that has the keyboard focus inside this form, or none.
  TWinControl* ActiveControl() const;

  std::function<void()> OnCreate;
  std::function<void()> OnDestroy;

 protected:
  // Runs OnCreate, and OnDestroy once, through the application's event dispatch.
  void DoCreate();
  void DoDestroy();

  TRect ReadBounds() const override;
  void WriteBounds(const TRect& bounds) override;

 private:
  friend class TApplication;
  friend class FormWatcher;

  // Keeps the window's outer size when the window manager adds or changes its frame.
  void FrameChanged();
  void CentreOnDesktop();
  void UpdateTabChain();

  std::string caption_;
  TPosition position_ = poDesigned;
  bool destroyed_ = false;
  // The frame's widths (left, top, right, bottom) the window's size last allowed for.
  TRect frame_;
};
