#pragma once

#include <memory>
#include <vector>

#include "TListItem.h"

class TListView;

// The rows of a list view, top to bottom.
class TListItems {
 public:
  explicit TListItems(TListView& listView) : listView_(listView) {}

  TListItems(const TListItems&) = delete;
  TListItems& operator=(const TListItems&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EStringListError naming the index when there is no such row.
  TListItem* Item(int index) const;

  // Appends an empty row and returns it; it belongs to the list view.
  TListItem* Add();
  // Removes every row.
  void Clear();

  // The room for rows grows this many rows at a time.
  void SetAllocBy(int allocBy);

  // Between BeginUpdate and the matching EndUpdate the rows change without the list
  // view showing each change; EndUpdate shows them all at once. Pairs may nest.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TListItem;

  void ItemChanged(const TListItem& item);

  TListView& listView_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int allocBy_ = 0;
  int updateCount_ = 0;
  bool changed_ = false;
};
