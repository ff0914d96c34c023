#include "TPageControl.h"

// What a page control does whatever the toolkit; qt/TPageControl.cpp and
// windows/TPageControl.cpp hold its tabs.
#include "TTabSheet.h"

TTabSheet* TPageControl::ActivePage() const {
  const int index = ActivePageIndex();
  return index < 0 ? nullptr : Pages(index);
}

void TPageControl::PageResized(TTabSheet& page) {
  const TRect bounds = page.BoundsRect();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* other = Controls(i);
    if (other != &page && !(other->BoundsRect() == bounds)) {
      other->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
  }
}
