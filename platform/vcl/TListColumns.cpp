/*
 * Owns a list view's columns and passes their changes on to it. Each column sits behind its own
 * pointer, so Add leaves pointers returned earlier valid.
 */
#include "TListColumns.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "TListView.h"

TListColumn* TListColumns::Items(int index) const {
  if (index < 0 || index >= Count()) {
    RaiseIndexError("kolumny", index);
  }
  return columns_[static_cast<std::size_t>(index)].get();
}

TListColumn* TListColumns::Add() {
  columns_.push_back(std::make_unique<TListColumn>(*this));
  Changed();
  return columns_.back().get();
}

void TListColumns::Changed() {
  listView_.ColumnsChanged();
}
