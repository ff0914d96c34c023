#pragma once

#include <string>

#include "TWinControl.h"

// A framed area with a caption on its frame, holding other controls. Its client area lies
// inside the frame, below the caption.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

 private:
  std::string caption_;
};
