#pragma once

#include <string>

#include "TWinControl.h"

class TPageControl;

// One page of a page control, with its tab.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);

  // The page control the page belongs to: its parent.
  TPageControl* PageControl() const;

  // The text on the page's tab.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

 protected:
  void WidgetResized() override;

 private:
  std::string caption_;
};
