/*
 * Each setter stores its value, with a negative width raised to 0, then has the list view told
 * through columns_.
 */
#include "TListColumn.h"

#include <algorithm>

#include "TListColumns.h"

void TListColumn::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  columns_.Changed();
}

void TListColumn::SetWidth(int width) {
  width_ = std::max(width, 0);
  columns_.Changed();
}

void TListColumn::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  columns_.Changed();
}
