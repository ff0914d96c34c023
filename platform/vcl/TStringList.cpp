#include "TStringList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "Exceptions.h"
#include "FileAccess.h"
#include "LineIndex.h"
#include "SysUtils.h"
#include "Windows1250.h"

namespace {

constexpr char kLineEnd[] = {'\r', '\n'};
constexpr std::size_t kLineEndSize = std::size(kLineEnd);

using LineIndex::FindLine;
using LineIndex::IndexCrLfLines;
using LineIndex::kMarkStride;
using LineIndex::kScanPadding;
using LineIndex::MarkLines;

constexpr std::size_t kMaximumLines = static_cast<std::size_t>(std::numeric_limits<int>::max());

// A little room to grow, so that the first lines added after a load do not copy the
// whole buffer. Memory that is reserved but never touched costs no physical pages.
std::size_t WithRoomToGrow(std::size_t size) {
  return size + size / 16 + 4096;
}

// The file's bytes with the lines that older programs wrote in code page 1250 read as
// such, in UTF-8: the lines are kept as the program's code page has them, so the next
// save writes one encoding throughout. Text after a NUL stays as it was, unread.
FileAccess::FileBytes InUtf8(FileAccess::FileBytes file) {
  const std::string_view bytes(file.data.get(), file.size);
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  if (IsUtf8(text)) {
    return file;
  }
  const std::string recoded = LinesToUtf8(text);
  const std::string_view rest = bytes.substr(text.size());
  FileAccess::FileBytes converted;
  converted.size = recoded.size() + rest.size();
  converted.capacity = converted.size;
  converted.data = std::make_unique<char[]>(converted.capacity + kScanPadding);
  std::copy(recoded.begin(), recoded.end(), converted.data.get());
  std::copy(rest.begin(), rest.end(), converted.data.get() + recoded.size());
  return converted;
}

[[noreturn]] void RaiseTooManyLines(const std::string& fileName) {
  throw EFOpenError("Nie można odczytać pliku " + Quoted(fileName) + ": ma więcej niż " +
                    IntToStr(static_cast<std::int64_t>(kMaximumLines)) + " wierszy.");
}

// The number of bytes after the NUL at textSize that are not NUL themselves: what the
// text rule drops. A file padded with NULs after its text loses nothing.
std::size_t TextAfterNul(const char* text, std::size_t textSize, std::size_t size) {
  if (textSize == size) {
    return 0;
  }
  return static_cast<std::size_t>(
      std::count_if(text + textSize + 1, text + size, [](char byte) { return byte != '\0'; }));
}

// Calls onLine(begin, length) for every line of the text, whose lines end at CR, at LF or
// at CR LF.
template <typename OnLine>
void ForEachLine(const char* text, std::size_t size, const OnLine& onLine) {
  std::size_t begin = 0;
  for (std::size_t position = 0; position < size; ++position) {
    const char byte = text[position];
    if (byte != '\r' && byte != '\n') {
      continue;
    }
    onLine(begin, position - begin);
    if (byte == '\r' && position + 1 < size && text[position + 1] == '\n') {
      ++position;
    }
    begin = position + 1;
  }
  if (begin < size) {
    onLine(begin, size - begin);
  }
}

}  // namespace

TStringList::TStringList() = default;

TStringList::Span TStringList::Line(std::size_t index) const {
  const char* text = text_.get();
  if (everyLine_) {
    return {starts_[index], starts_[index + 1] - starts_[index] - kLineEndSize};
  }
  const auto [begin, lineFeed] =
      FindLine(text, marks_[index / kMarkStride], size_, index % kMarkStride);
  return {begin, lineFeed + 1 - kLineEndSize - begin};
}

void TStringList::Add(std::string_view text) {
  if (count_ == kMaximumLines) {
    throw EStringListError("Lista nie pomieści więcej niż " + IntToStr(Count()) + " wierszy.");
  }
  const std::size_t size = size_ + text.size() + kLineEndSize;
  if (size > capacity_) {
    Reserve(std::max(size, capacity_ + capacity_ / 2));
  }
  if (!everyLine_ && text.find('\n') != std::string_view::npos) {
    // From now on the line ends in the buffer may be a line's own bytes.
    starts_.clear();
    starts_.reserve(WithRoomToGrow(count_ + 1));
    for (std::size_t line = 0; line < count_; ++line) {
      starts_.push_back(Line(line).begin);
    }
    starts_.push_back(size_);
    marks_ = {};
    everyLine_ = true;
  }
  if (everyLine_) {
    starts_.push_back(size);
  } else if (count_ % kMarkStride == 0) {
    marks_.push_back(size_);
  }
  std::copy(text.begin(), text.end(), text_.get() + size_);
  std::copy(std::begin(kLineEnd), std::end(kLineEnd), text_.get() + size_ + text.size());
  size_ = size;
  ++count_;
}

void TStringList::Delete(int index) {
  Delete(index, 1);
}

void TStringList::Delete(int index, int count) {
  if (index < 0 || index > Count()) {
    RaiseIndexError("listy", index);
  }
  if (count < 0) {
    throw EStringListError("Nie można usunąć ujemnej liczby wierszy (" + IntToStr(count) + ").");
  }
  const std::int64_t end = std::int64_t{index} + count;
  if (end > Count()) {
    RaiseIndexError("listy", end - 1);
  }
  if (count == 0) {
    return;
  }
  const auto first = static_cast<std::size_t>(index);
  const auto last = static_cast<std::size_t>(end);
  const std::size_t from = Line(first).begin;
  const std::size_t to = last == count_ ? size_ : Line(last).begin;
  std::memmove(text_.get() + from, text_.get() + to, size_ - to);
  size_ -= to - from;
  count_ -= last - first;
  if (everyLine_) {
    for (std::size_t line = last; line < starts_.size(); ++line) {
      starts_[line - (last - first)] = starts_[line] - (to - from);
    }
    starts_.resize(starts_.size() - (last - first));
  } else {
    MarkFrom(first);
  }
}

void TStringList::Clear() {
  text_.reset();
  size_ = 0;
  capacity_ = 0;
  count_ = 0;
  marks_ = {};
  starts_ = {};
  everyLine_ = false;
}

void TStringList::MarkFrom(std::size_t line) {
  // The mark at or before the line stays; the lines after it are marked afresh.
  const std::size_t kept = line / kMarkStride;
  const std::size_t position = kept < marks_.size() ? marks_[kept] : size_;
  marks_.resize(kept);
  if (kept * kMarkStride < count_) {
    MarkLines(text_.get(), position, size_, marks_);
  }
}

void TStringList::LoadFromFile(const std::string& fileName) {
  // First, so that a file that cannot be read, or is not there yet, does not keep them.
  FileAccess::RemoveStaleTemporaryFiles(fileName);
  FileAccess::FileBytes file = FileAccess::ReadWholeFile(fileName, kScanPadding);
  std::size_t count = 0;
  std::vector<std::size_t> marks;
  std::optional<std::string> cutShort;
  // Every line takes at least its line end, which bounds the marks; memory reserved but
  // never touched costs no physical pages.
  marks.reserve(file.size / kLineEndSize / kMarkStride + 2);
  bool utf8 = true;
  std::optional<std::size_t> crLfLines = IndexCrLfLines(file.data.get(), file.size, marks, utf8);
  if (crLfLines && !utf8) {
    file = InUtf8(std::move(file));
    marks.clear();
    crLfLines = IndexCrLfLines(file.data.get(), file.size, marks, utf8);
  }
  if (crLfLines) {
    if (*crLfLines > kMaximumLines) {
      RaiseTooManyLines(fileName);
    }
    count = *crLfLines;
  } else {
    // Any other form is copied line by line into the form the list keeps.
    file = InUtf8(std::move(file));
    const char* text = file.data.get();
    const void* nul = std::memchr(text, '\0', file.size);
    const std::size_t textSize =
        nul == nullptr ? file.size : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    std::size_t size = 0;
    ForEachLine(text, textSize, [&count, &size](std::size_t, std::size_t length) {
      ++count;
      size += length + kLineEndSize;
    });
    if (count > kMaximumLines) {
      RaiseTooManyLines(fileName);
    }
    if (const std::size_t lost = TextAfterNul(text, textSize, file.size); lost != 0) {
      const bool startsLine =
          textSize == 0 || text[textSize - 1] == '\r' || text[textSize - 1] == '\n';
      cutShort = "Plik " + Quoted(fileName) + " ma w wierszu " +
                 IntToStr(static_cast<std::int64_t>(count + (startsLine ? 1 : 0))) +
                 " znak NUL, na którym kończy się tekst; " +
                 IntToStr(static_cast<std::int64_t>(lost)) + " dalszych bajtów nie wczytano.";
    }
    FileAccess::FileBytes kept;
    kept.capacity = WithRoomToGrow(size);
    kept.data = std::make_unique_for_overwrite<char[]>(kept.capacity + kScanPadding);
    std::size_t line = 0;
    ForEachLine(
        text, textSize, [&kept, &marks, &line, text](std::size_t begin, std::size_t length) {
          if (line++ % kMarkStride == 0) {
            marks.push_back(kept.size);
          }
          char* end = std::copy(text + begin, text + begin + length, kept.data.get() + kept.size);
          std::copy(std::begin(kLineEnd), std::end(kLineEnd), end);
          kept.size += length + kLineEndSize;
        });
    file = std::move(kept);
  }
  text_ = std::move(file.data);
  size_ = file.size;
  capacity_ = file.capacity;
  count_ = count;
  marks_ = std::move(marks);
  starts_ = {};
  everyLine_ = false;
  if (cutShort) {
    throw EFOpenError(*cutShort);
  }
}

void TStringList::SaveToFile(const std::string& fileName) const {
  FileAccess::ReplaceFile(fileName, text_.get(), size_);
}

void TStringList::Reserve(std::size_t capacity) {
  auto text = std::make_unique_for_overwrite<char[]>(capacity + kScanPadding);
  std::copy(text_.get(), text_.get() + size_, text.get());
  text_ = std::move(text);
  capacity_ = capacity;
}
