/*
 * Reports a change in a row's texts to items_, which may defer it.
 */
#include "TListItem.h"

#include "TListItems.h"

void TListItem::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Changed();
}

void TListItem::Changed() {
  items_.ItemChanged(*this);
}
