#pragma once

#include <string>

#include "TSubItems.h"

class TListItems;

// One row of a list view: its caption in the first column and its sub-items in the
// columns after it.
class TListItem {
 public:
  TListItem(TListItems& items, int index) : items_(items), index_(index), subItems_(*this) {}

  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  // The row's place in the list, from 0.
  int Index() const { return index_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  TSubItems& SubItems() { return subItems_; }
  const TSubItems& SubItems() const { return subItems_; }

 private:
  friend class TSubItems;
  friend class TListView;

  // Shows the row's texts again.
  void Changed();

  TListItems& items_;
  int index_;
  std::string caption_;
  TSubItems subItems_;
};
