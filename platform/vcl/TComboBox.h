#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TComboBoxStrings.h"
#include "TWinControl.h"

// Whether the user types into a combo box, or only chooses from its list.
enum TComboBoxStyle { csDropDown, csDropDownList };

// A box with a drop-down list of entries. Editable (csDropDown, the default): the user
// types any text or picks an entry. Drop-down list (csDropDownList): the user only picks.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);

  void SetStyle(TComboBoxStyle style);

  TComboBoxStrings& Items() { return items_; }
  const TComboBoxStrings& Items() const { return items_; }

  // The index of the chosen entry, or -1 when none is. Setting it from code does not run
  // OnClick; -1 clears the choice. Raises EStringListError naming the index when there is
  // no such entry.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // Editable: the text in the box. Drop-down list: the chosen entry's bytes, or nothing;
  // setting it chooses the first entry equal to it, or none.
  std::string Text() const;
  void SetText(const std::string& text);

  bool TabStop() const override { return true; }

  // Runs on every choice the user makes from the list (with the mouse or the keyboard),
  // through the application's event dispatch; never when code changes the entries or the
  // choice.
  std::function<void()> OnClick;

 private:
  friend class TComboBoxStrings;

  // The text in an editable box's field, as the toolkit shows it, and setting it.
  std::string TypedText() const;
  void SetTypedText(const std::string& text);

  void ItemAdded(const std::string& text);
  void ItemsCleared();
  // Shows the entries in place of those shown, in one go; the choice goes when the
  // entries were cleared on the way.
  void ItemsReplaced(const std::vector<std::string>& texts, bool cleared);

  TComboBoxStyle style_ = csDropDown;
  TComboBoxStrings items_;
};
