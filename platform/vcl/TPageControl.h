#pragma once

#include "TWinControl.h"

class TTabSheet;

// Pages with a tab each; the user shows a page by clicking its tab. Its controls are its
// pages (TTabSheet), in the order they were put in.
class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* owner);

  // Raises EStringListError naming the index when there is no such page.
  TTabSheet* Pages(int index) const;

  // The page shown, or none when there are no pages.
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;

  bool TabStop() const override { return true; }

 protected:
  void InsertWidget(TControl& control) override;
  void RemoveWidget(TControl& control) override;

 private:
  friend class TTabSheet;

  // Gives every page the bounds of the one shown, which the toolkit sized, so that the
  // hidden pages are laid out as well.
  void PageResized(TTabSheet& page);
};
