#include "TStringList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Exceptions.h"
#include "FileAccess.h"
#include "SysUtils.h"
#include "Windows1250.h"

namespace {

constexpr char kLineEnd[] = {'\r', '\n'};
constexpr std::size_t kLineEndSize = std::size(kLineEnd);

// Every how many lines the list keeps where a line begins.
constexpr std::size_t kMarkStride = 8;

// Zero bytes kept readable after a file's text while it is scanned, so that the scan may
// read sixteen bytes at a time up to the text's very end.
constexpr std::size_t kScanPadding = 16;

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

#if defined(__SSE2__)

struct BlockMasks {
  unsigned carriageReturns;
  unsigned lineFeeds;
  unsigned nuls;
};

// Which of the sixteen bytes at the position are CR, LF and NUL, one bit per byte, for
// the bytes before the text's end.
BlockMasks ScanBlock(const char* text, std::size_t position, std::size_t size) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + position));
  const unsigned valid = size - position >= 16 ? 0xFFFFu : (1u << (size - position)) - 1;
  const auto mask = [&bytes, valid](char wanted) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(wanted)))) &
           valid;
  };
  return {mask('\r'), mask('\n'), mask('\0')};
}

// The number of bits set in a block's mask. A table, since the baseline x86-64 has no
// POPCNT instruction and the builtin then becomes a library call.
unsigned CountBits(unsigned mask) {
  static constexpr auto kBits = [] {
    std::array<unsigned char, 256> bits{};
    for (std::size_t byte = 0; byte < bits.size(); ++byte) {
      bits[byte] = static_cast<unsigned char>((byte & 1) + bits[byte / 2]);
    }
    return bits;
  }();
  return kBits[mask & 0xFFu] + kBits[(mask >> 8) & 0xFFu];
}

// Appends where the lines begin that follow the block's LFs and are due a mark; toNextMark
// counts down the LFs still to pass before the next marked line.
void MarkBlock(unsigned lineFeeds, std::size_t block, std::size_t size, std::size_t& toNextMark,
               std::vector<std::size_t>& marks) {
  const std::size_t found = CountBits(lineFeeds);
  if (found < toNextMark) {
    toNextMark -= found;
    return;
  }
  for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
    if (--toNextMark != 0) {
      continue;
    }
    const std::size_t begin = block + static_cast<std::size_t>(__builtin_ctz(lineFeeds)) + 1;
    // The text's last LF begins no line.
    if (begin < size) {
      marks.push_back(begin);
    }
    toNextMark = kMarkStride;
  }
}

// When the text is in the form this list keeps, every line ending in CR LF and no NUL,
// appends where every kMarkStride-th line begins to the marks and returns the number of
// lines; nothing when it is not. That is the form every file this list writes has, so it
// is worth checking sixteen bytes at a time, in the one pass that marks the lines.
std::optional<std::size_t> IndexCrLfLines(const char* text, std::size_t size,
                                          std::vector<std::size_t>& marks) {
  if (size == 0) {
    return 0;
  }
  if (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n') {
    return std::nullopt;
  }
  marks.push_back(0);
  std::size_t toNextMark = kMarkStride;
  std::size_t lines = 0;
  unsigned carriageReturnBefore = 0;
  for (std::size_t position = 0; position < size; position += 16) {
    const BlockMasks masks = ScanBlock(text, position, size);
    // Each LF must follow a CR and each CR precede an LF, the pair possibly split
    // between two blocks.
    const unsigned shiftedReturns = ((masks.carriageReturns << 1) | carriageReturnBefore) & 0xFFFFu;
    if (masks.nuls != 0 || shiftedReturns != masks.lineFeeds) {
      marks.clear();
      return std::nullopt;
    }
    carriageReturnBefore = masks.carriageReturns >> 15;
    lines += CountBits(masks.lineFeeds);
    MarkBlock(masks.lineFeeds, position, size, toNextMark, marks);
  }
  return lines;
}

// Appends where every kMarkStride-th line begins to the marks, from the line beginning at
// the position on, which is itself marked; every LF in the text ends a line.
void MarkLines(const char* text, std::size_t position, std::size_t size,
               std::vector<std::size_t>& marks) {
  marks.push_back(position);
  std::size_t toNextMark = kMarkStride;
  for (std::size_t block = position; block < size; block += 16) {
    MarkBlock(ScanBlock(text, block, size).lineFeeds, block, size, toNextMark, marks);
  }
}

// Where the line begins that follows the skip-th LF from the position on, and where its
// own LF is; the text's lines each end in an LF.
std::pair<std::size_t, std::size_t> FindLine(const char* text, std::size_t position,
                                             std::size_t size, std::size_t skip) {
  std::size_t begin = position;
  for (std::size_t block = position;; block += 16) {
    unsigned lineFeeds = ScanBlock(text, block, size).lineFeeds;
    const std::size_t found = CountBits(lineFeeds);
    if (found < skip) {
      skip -= found;
      continue;
    }
    for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
      const std::size_t lineFeed = block + static_cast<std::size_t>(__builtin_ctz(lineFeeds));
      if (skip == 0) {
        return {begin, lineFeed};
      }
      if (--skip == 0) {
        begin = lineFeed + 1;
      }
    }
  }
}

#else

std::pair<std::size_t, std::size_t> FindLine(const char* text, std::size_t position,
                                             std::size_t size, std::size_t skip) {
  const auto nextLineFeed = [text, size](std::size_t from) {
    return static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(text + from, '\n', size - from)) - text);
  };
  for (; skip != 0; --skip) {
    position = nextLineFeed(position) + 1;
  }
  return {position, nextLineFeed(position)};
}

// Without SSE2 every text is read byte by byte.
std::optional<std::size_t> IndexCrLfLines(const char*, std::size_t, std::vector<std::size_t>&) {
  return std::nullopt;
}

void MarkLines(const char* text, std::size_t position, std::size_t size,
               std::vector<std::size_t>& marks) {
  for (std::size_t line = 0; position < size; ++line) {
    if (line % kMarkStride == 0) {
      marks.push_back(position);
    }
    position =
        static_cast<std::size_t>(
            static_cast<const char*>(std::memchr(text + position, '\n', size - position)) - text) +
        1;
  }
}

#endif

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
  FileAccess::FileBytes file = InUtf8(FileAccess::ReadWholeFile(fileName, kScanPadding));
  std::size_t count = 0;
  std::vector<std::size_t> marks;
  std::optional<std::string> cutShort;
  // Every line takes at least its line end, which bounds the marks; memory reserved but
  // never touched costs no physical pages.
  marks.reserve(file.size / kLineEndSize / kMarkStride + 2);
  if (const std::optional<std::size_t> crLfLines =
          IndexCrLfLines(file.data.get(), file.size, marks)) {
    if (*crLfLines > kMaximumLines) {
      RaiseTooManyLines(fileName);
    }
    count = *crLfLines;
  } else {
    // Any other form is copied line by line into the form the list keeps.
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
