/*
 * Holds the entries and tells the combo box of each change, at once or, between BeginUpdate and
 * EndUpdate, gathered into one ItemsReplaced call.
 */
#include "TComboBoxStrings.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "TComboBox.h"

const std::string& TComboBoxStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    RaiseIndexError("listy", index);
  }
  return strings_[static_cast<std::size_t>(index)];
}

int TComboBoxStrings::Add(std::string text) {
  strings_.push_back(std::move(text));
  if (updateCount_ > 0) {
    changed_ = true;
  } else {
    comboBox_.ItemAdded(strings_.back());
  }
  return Count() - 1;
}

void TComboBoxStrings::Clear() {
  strings_.clear();
  if (updateCount_ > 0) {
    changed_ = true;
    cleared_ = true;
  } else {
    comboBox_.ItemsCleared();
  }
}

void TComboBoxStrings::BeginUpdate() {
  ++updateCount_;
}

void TComboBoxStrings::EndUpdate() {
  // Testing for 0 before lowering the count makes an unmatched EndUpdate do nothing; of nested
  // pairs, only the outermost goes on to the box.
  if (updateCount_ == 0 || --updateCount_ > 0) {
    return;
  }
  if (changed_) {
    comboBox_.ItemsReplaced(strings_, cleared_);
  }
  changed_ = false;
  cleared_ = false;
}
