#pragma once

#include <memory>
#include <vector>

#include "TListColumn.h"

class TListView;

// The columns of a list view, left to right.
class TListColumns {
 public:
  explicit TListColumns(TListView& listView) : listView_(listView) {}

  TListColumns(const TListColumns&) = delete;
  TListColumns& operator=(const TListColumns&) = delete;

  int Count() const { return static_cast<int>(columns_.size()); }
  // Raises EStringListError naming the index when there is no such column.
  TListColumn* Items(int index) const;

  // Appends a column and returns it; it belongs to the list view.
  TListColumn* Add();

 private:
  friend class TListColumn;

  void Changed();

  TListView& listView_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
};
