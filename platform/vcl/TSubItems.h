#pragma once

#include <string>
#include <vector>

class TListItem;

// The texts of a list item after its caption, one for each column after the first. Each
// keeps its bytes as given; the list view shows them as text.
class TSubItems {
 public:
  explicit TSubItems(TListItem& item) : item_(item) {}

  TSubItems(const TSubItems&) = delete;
  TSubItems& operator=(const TSubItems&) = delete;

  int Count() const { return static_cast<int>(strings_.size()); }
  // Raises EStringListError naming the index when there is no such text.
  const std::string& Strings(int index) const;

  // Appends a text and returns its index.
  int Add(std::string text);

 private:
  TListItem& item_;
  std::vector<std::string> strings_;
};
