/*
 * Reads a row's sub-item texts with a bounds check, and reports an added text through item_ only
 * once it is stored.
 */
#include "TSubItems.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "TListItem.h"

const std::string& TSubItems::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    RaiseIndexError("listy", index);
  }
  return strings_[static_cast<std::size_t>(index)];
}

int TSubItems::Add(std::string text) {
  strings_.push_back(std::move(text));
  item_.Changed();
  return Count() - 1;
}
