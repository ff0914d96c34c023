#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

// An ordered list of text lines, kept as bytes exactly as they were read or added, with
// the text-file load and save of the class library.
//
// The lines live in one buffer in the very form SaveToFile writes, each followed by CR
// LF, with the position where every eighth line begins: a line is found from there by its
// line ends, so the index costs a byte per line where a position for every line would
// cost eight, as much again as a file of short lines. A file in that form is loaded
// without copying a byte, a save is one write of the buffer, and a delete moves only the
// lines after it. Once a line holding an LF of its own is added, whose line ends could no
// longer be told from its bytes, the list keeps every line's position.
class TStringList {
 public:
  TStringList();

  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const { return static_cast<int>(count_); }

  // The line at the index. Raises EStringListError naming the index when there is none.
  std::string Strings(int index) const {
    if (index < 0 || index >= Count()) {
      RaiseIndexError("listy", index);
    }
    const Span line = Line(static_cast<std::size_t>(index));
    return std::string(text_.get() + line.begin, line.size);
  }

  // Appends a line. Its bytes are kept as given, even a line break or a NUL, though the
  // file written then reads back differently.
  void Add(std::string_view text);

  // Removes the line at the index, or count lines from the index on. Raises
  // EStringListError naming the index when the lines are not all in the list.
  void Delete(int index);
  void Delete(int index, int count);

  void Clear();

  // Replaces the lines with the file's. Lines end at CR, at LF or at CR LF (one line end);
  // a last line without a line end is a line, a last line end adds no empty line, and a
  // NUL byte ends the text. Bytes are kept as they are (no byte-order mark), but for a
  // line that is not UTF-8, which older programs wrote in code page 1250 and is read as
  // such (Windows1250.h), so that lines of both never meet in one file.
  // Removes what interrupted saves of the file left beside it (see SaveToFile), even when
  // the file itself is not there or cannot be read.
  // Raises EFOpenError naming the file and the reason when it cannot be opened or read,
  // or is not a regular file (never waiting on a pipe), and then leaves the lines as they
  // were. When text follows the NUL that ended it, the lines hold the text before it and
  // EFOpenError is raised afterwards, naming the file and the NUL's line: the file was not
  // wholly read, and saving the lines over it would lose the rest.
  void LoadFromFile(const std::string& fileName);

  // Writes every line followed by CR LF; no lines give an empty file. The file is
  // replaced at once: the text goes to a new file beside it, reaches the disk, and is
  // then renamed over the old file, whose permissions and owner it takes on Linux and
  // whose attributes it takes on Windows. A symbolic link is followed and stays. Several
  // processes may save the same file at once: each save succeeds, and the file is always
  // one of them whole. Raises EFCreateError naming the file and the reason:
  // before the rename, with the old file as it was (a file this process may not write,
  // or something other than a regular file at the path, are refused so); after it only
  // when the folder could not be flushed, the file then already holding the new text.
  void SaveToFile(const std::string& fileName) const;

 private:
  // Where a line's bytes are in the buffer.
  struct Span {
    std::size_t begin;
    std::size_t size;
  };

  Span Line(std::size_t index) const;

  // Makes room for at least the given number of bytes in the buffer.
  void Reserve(std::size_t capacity);

  // Marks afresh where every eighth line begins, from the last mark at or before the line.
  void MarkFrom(std::size_t line);

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  // Line 8 * i begins at marks_[i], while no line holds an LF.
  std::vector<std::size_t> marks_;
  // Once one does: where each line begins, and after them the buffer's end, so that line
  // i is the bytes from starts_[i] up to the CR LF before starts_[i + 1].
  std::vector<std::size_t> starts_;
  bool everyLine_ = false;
};
