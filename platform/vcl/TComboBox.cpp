#include "TComboBox.h"

#include "ShortText.h"

// The toolkit-free part of the box; each toolkit gives the rest (qt/, windows/).

std::string TComboBox::Text() const {
  if (style_ == csDropDownList) {
    const int index = ItemIndex();
    return index < 0 ? std::string() : items_.Strings(index);
  }
  std::string typed = TypedText();
  // A long entry is shown shortened; chosen and left as shown, it is the entry whole.
  const int index = ItemIndex();
  if (index >= 0 && typed == ShortText(items_.Strings(index))) {
    return items_.Strings(index);
  }
  return typed;
}

void TComboBox::SetText(const std::string& text) {
  if (style_ != csDropDownList) {
    SetTypedText(text);
    return;
  }
  int found = -1;
  for (int i = 0; i < items_.Count() && found < 0; ++i) {
    if (items_.Strings(i) == text) {
      found = i;
    }
  }
  SetItemIndex(found);
}
