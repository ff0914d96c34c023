#pragma once

#include <string>

class TListColumns;

// How text sits in its column.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// One column of a list view: its header text, its width in pixels and how its text sits.
class TListColumn {
 public:
  explicit TListColumn(TListColumns& columns) : columns_(columns) {}

  TListColumn(const TListColumn&) = delete;
  TListColumn& operator=(const TListColumn&) = delete;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  int Width() const { return width_; }
  void SetWidth(int width);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 private:
  TListColumns& columns_;
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};
