#pragma once

#include <functional>
#include <string>

#include "TWinControl.h"

// A push button.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  bool TabStop() const override { return true; }

  // Runs OnClick through the application's event dispatch, as a click with the mouse or
  // the keyboard does: an error it raises is shown, not passed on.
  void Click();

  std::function<void()> OnClick;

 private:
  std::string caption_;
};
