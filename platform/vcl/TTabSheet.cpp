#include "TTabSheet.h"

// What a tab sheet does whatever the toolkit; qt/TTabSheet.cpp and
// windows/TTabSheet.cpp hold its page.
#include "TPageControl.h"

TPageControl* TTabSheet::PageControl() const {
  return dynamic_cast<TPageControl*>(Parent());
}

void TTabSheet::WidgetResized() {
  Realign();
  if (TPageControl* pageControl = PageControl()) {
    pageControl->PageResized(*this);
  }
}
