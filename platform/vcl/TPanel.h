#pragma once

#include "TWinControl.h"

// The edge a panel draws around itself: none, or raised.
enum TBevelCut { bvNone, bvRaised };

// A plain area that holds other controls, with a raised edge unless told otherwise.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);

  void SetBevelOuter(TBevelCut bevelOuter);
};
