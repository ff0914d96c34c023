#include "TStringList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Exceptions.h"
#include "FileAccess.h"
#include "SysUtils.h"

namespace {

constexpr char kLineEnd[] = {'\r', '\n'};

// Zero bytes kept readable after a file's text while it is scanned, so that the scan may
// read sixteen bytes at a time up to the text's very end.
constexpr std::size_t kScanPadding = 16;

constexpr std::size_t kMaximumLines = static_cast<std::size_t>(std::numeric_limits<int>::max());

// A little room to grow, so that the first lines added after a load do not copy the
// whole buffer. Memory that is reserved but never touched costs no physical pages.
std::size_t WithRoomToGrow(std::size_t size) {
  return size + size / 16 + 4096;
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

// The number of lines when the text is in the form this list keeps, every line ending in
// CR LF and no NUL; nothing when it is not. That is the form every file this list writes
// has, so it is worth checking sixteen bytes at a time.
std::optional<std::size_t> CountCrLfLines(const char* text, std::size_t size) {
  if (size != 0 && (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n')) {
    return std::nullopt;
  }
  std::size_t lines = 0;
  unsigned carriageReturnBefore = 0;
  for (std::size_t position = 0; position < size; position += 16) {
    const BlockMasks masks = ScanBlock(text, position, size);
    // Each LF must follow a CR and each CR precede an LF, the pair possibly split
    // between two blocks.
    const unsigned shiftedReturns = ((masks.carriageReturns << 1) | carriageReturnBefore) & 0xFFFFu;
    if (masks.nuls != 0 || shiftedReturns != masks.lineFeeds) {
      return std::nullopt;
    }
    carriageReturnBefore = masks.carriageReturns >> 15;
    lines += static_cast<std::size_t>(__builtin_popcount(masks.lineFeeds));
  }
  return lines;
}

// Appends where each line after the first begins: one byte past each LF.
void IndexCrLfLines(const char* text, std::size_t size, std::vector<std::size_t>& starts) {
  for (std::size_t position = 0; position < size; position += 16) {
    for (unsigned lineFeeds = ScanBlock(text, position, size).lineFeeds; lineFeeds != 0;
         lineFeeds &= lineFeeds - 1) {
      starts.push_back(position + static_cast<std::size_t>(__builtin_ctz(lineFeeds)) + 1);
    }
  }
}

#else

// Without SSE2 every text is read byte by byte.
std::optional<std::size_t> CountCrLfLines(const char*, std::size_t) {
  return std::nullopt;
}
void IndexCrLfLines(const char*, std::size_t, std::vector<std::size_t>&) {}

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

TStringList::TStringList() : starts_(1, 0) {}

void TStringList::Add(std::string_view text) {
  if (static_cast<std::size_t>(Count()) == kMaximumLines) {
    throw EStringListError("Lista nie pomieści więcej niż " + IntToStr(Count()) + " wierszy.");
  }
  const std::size_t size = size_ + text.size() + kLineEndSize;
  if (size > capacity_) {
    Reserve(std::max(size, capacity_ + capacity_ / 2));
  }
  starts_.push_back(size);
  std::copy(text.begin(), text.end(), text_.get() + size_);
  std::copy(std::begin(kLineEnd), std::end(kLineEnd), text_.get() + size_ + text.size());
  size_ = size;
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
  const std::size_t removed = starts_[last] - starts_[first];
  std::memmove(text_.get() + starts_[first], text_.get() + starts_[last], size_ - starts_[last]);
  size_ -= removed;
  for (std::size_t line = last; line < starts_.size(); ++line) {
    starts_[line - (last - first)] = starts_[line] - removed;
  }
  starts_.resize(starts_.size() - (last - first));
}

void TStringList::Clear() {
  text_.reset();
  size_ = 0;
  capacity_ = 0;
  starts_ = std::vector<std::size_t>(1, 0);
}

void TStringList::LoadFromFile(const std::string& fileName) {
  // First, so that a file that cannot be read, or is not there yet, does not keep them.
  FileAccess::RemoveStaleTemporaryFiles(fileName);
  FileAccess::FileBytes file = FileAccess::ReadWholeFile(fileName, kScanPadding);
  std::vector<std::size_t> starts;
  std::optional<std::string> cutShort;
  if (const std::optional<std::size_t> crLfLines = CountCrLfLines(file.data.get(), file.size)) {
    if (*crLfLines > kMaximumLines) {
      RaiseTooManyLines(fileName);
    }
    starts.reserve(WithRoomToGrow(*crLfLines + 1));
    starts.push_back(0);
    IndexCrLfLines(file.data.get(), file.size, starts);
  } else {
    // Any other form is copied line by line into the form the list keeps.
    const char* text = file.data.get();
    const void* nul = std::memchr(text, '\0', file.size);
    const std::size_t textSize =
        nul == nullptr ? file.size : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    std::size_t lines = 0;
    std::size_t size = 0;
    ForEachLine(text, textSize, [&lines, &size](std::size_t, std::size_t length) {
      ++lines;
      size += length + kLineEndSize;
    });
    if (lines > kMaximumLines) {
      RaiseTooManyLines(fileName);
    }
    if (const std::size_t lost = TextAfterNul(text, textSize, file.size); lost != 0) {
      const bool startsLine =
          textSize == 0 || text[textSize - 1] == '\r' || text[textSize - 1] == '\n';
      cutShort = "Plik " + Quoted(fileName) + " ma w wierszu " +
                 IntToStr(static_cast<std::int64_t>(lines + (startsLine ? 1 : 0))) +
                 " znak NUL, na którym kończy się tekst; " +
                 IntToStr(static_cast<std::int64_t>(lost)) + " dalszych bajtów nie wczytano.";
    }
    FileAccess::FileBytes kept;
    kept.capacity = WithRoomToGrow(size);
    kept.data = std::make_unique_for_overwrite<char[]>(kept.capacity);
    starts.reserve(WithRoomToGrow(lines + 1));
    starts.push_back(0);
    ForEachLine(text, textSize, [&kept, &starts, text](std::size_t begin, std::size_t length) {
      char* end = std::copy(text + begin, text + begin + length, kept.data.get() + kept.size);
      std::copy(std::begin(kLineEnd), std::end(kLineEnd), end);
      kept.size += length + kLineEndSize;
      starts.push_back(kept.size);
    });
    file = std::move(kept);
  }
  text_ = std::move(file.data);
  size_ = file.size;
  capacity_ = file.capacity;
  starts_ = std::move(starts);
  if (cutShort) {
    throw EFOpenError(*cutShort);
  }
}

void TStringList::SaveToFile(const std::string& fileName) const {
  FileAccess::ReplaceFile(fileName, text_.get(), size_);
}

void TStringList::Reserve(std::size_t capacity) {
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy(text_.get(), text_.get() + size_, text.get());
  text_ = std::move(text);
  capacity_ = capacity;
}
