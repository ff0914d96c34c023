#pragma once

#include <string>
#include <vector>

class TComboBox;

// The entries of a combo box's list. Each entry keeps its bytes as given; the box shows
// them as text.
class TComboBoxStrings {
 public:
  explicit TComboBoxStrings(TComboBox& comboBox) : comboBox_(comboBox) {}

  TComboBoxStrings(const TComboBoxStrings&) = delete;
  TComboBoxStrings& operator=(const TComboBoxStrings&) = delete;

  int Count() const { return static_cast<int>(strings_.size()); }

  // The entry at the index. Raises EStringListError naming the index when there is none.
  const std::string& Strings(int index) const;

  // Appends an entry and returns its index. The box's choice and typed text stay.
  int Add(std::string text);

  // Removes every entry; the box then has no choice, and an editable box keeps its text.
  void Clear();

  // Between BeginUpdate and the matching EndUpdate the entries change without the box
  // showing each change; EndUpdate shows them all at once. Pairs may nest.
  void BeginUpdate();
  void EndUpdate();

 private:
  TComboBox& comboBox_;
  std::vector<std::string> strings_;
  int updateCount_ = 0;
  // What happened to the entries since BeginUpdate, for EndUpdate to show.
  bool changed_ = false;
  bool cleared_ = false;
};
