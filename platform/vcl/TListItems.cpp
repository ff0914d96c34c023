/*
 * Owns a list view's rows and tells the view of each change at once or, while updateCount_ is
 * above zero, only notes it in changed_ for the outermost EndUpdate to show.
 */
#include "TListItems.h"

#include <algorithm>

#include "Exceptions.h"
#include "SysUtils.h"
#include "TListView.h"

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) {
    RaiseIndexError("wiersza", index);
  }
  return items_[static_cast<std::size_t>(index)].get();
}

TListItem* TListItems::Add() {
  if (allocBy_ > 0 && items_.size() == items_.capacity()) {
    items_.reserve(items_.capacity() + static_cast<std::size_t>(allocBy_));
  }
  // Count() is read before the row goes in, so the index passed is the row's own place.
  items_.push_back(std::make_unique<TListItem>(*this, Count()));
  if (updateCount_ > 0) {
    changed_ = true;
  } else {
    listView_.ItemAdded();
  }
  return items_.back().get();
}

void TListItems::Clear() {
  items_.clear();
  if (updateCount_ > 0) {
    changed_ = true;
  } else {
    listView_.ItemsCleared();
  }
}

void TListItems::BeginUpdate() {
  ++updateCount_;
}

void TListItems::EndUpdate() {
  // An unmatched call does nothing; in a nested pair the count drops from 2 to 1 and the view
  // still waits.
  if (updateCount_ == 0 || --updateCount_ > 0) {
    return;
  }
  if (changed_) {
    listView_.ItemsReplaced();
  }
  changed_ = false;
}

void TListItems::SetAllocBy(int allocBy) {
  allocBy_ = std::max(allocBy, 0);
}

void TListItems::ItemChanged(const TListItem& item) {
  if (updateCount_ > 0) {
    changed_ = true;
  } else {
    listView_.ItemChanged(item);
  }
}
