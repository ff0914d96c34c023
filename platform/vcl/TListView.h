#pragma once

#include "TListColumns.h"
#include "TListItems.h"
#include "TWinControl.h"

// A list of rows in columns under headers (the class library's report style). Each row
// shows its caption in the first column and its sub-items in the columns after it.
class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* owner);

  TListColumns& Columns() { return columns_; }
  const TListColumns& Columns() const { return columns_; }
  TListItems& Items() { return items_; }
  const TListItems& Items() const { return items_; }

  // Whether a click selects the whole row, or only the caption.
  void SetRowSelect(bool rowSelect);

  // Whether the user may not edit the captions (a slow second click edits one).
  void SetReadOnly(bool readOnly);

  // Whether the column headers react to clicks.
  void SetColumnClick(bool columnClick);

  // The room for rows grows this many rows at a time.
  void SetAllocBy(int allocBy) { items_.SetAllocBy(allocBy); }

  bool TabStop() const override { return true; }

 private:
  friend class TListColumns;
  friend class TListItems;

  void ColumnsChanged();
  void ItemAdded();
  void ItemChanged(const TListItem& item);
  void ItemsCleared();
  // Shows every row in place of those shown, in one go.
  void ItemsReplaced();
  // Takes a caption the user edited.
  void CaptionEdited(int index);

  TListColumns columns_;
  TListItems items_;
  bool readOnly_ = false;
};
