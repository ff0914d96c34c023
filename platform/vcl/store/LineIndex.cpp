#include "LineIndex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Utf8Stream.h"

namespace LineIndex {

namespace {

std::size_t NextLineFeed(const char* text, std::size_t from, std::size_t size) {
  return static_cast<std::size_t>(
      static_cast<const char*>(std::memchr(text + from, '\n', size - from)) - text);
}

}  // namespace

namespace Portable {

std::optional<std::size_t> IndexCrLfLines(const char* text, std::size_t size,
                                          std::vector<std::size_t>& marks, bool& utf8) {
  if (size == 0) {
    utf8 = true;
    return 0;
  }
  if (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n' ||
      std::memchr(text, '\0', size) != nullptr) {
    return std::nullopt;
  }
  const std::size_t marksBefore = marks.size();
  std::size_t lines = 0;
  for (std::size_t begin = 0; begin < size; ++lines) {
    // A line's CR LF is the first CR or LF after its start; any other is out of form.
    const std::size_t end = static_cast<std::size_t>(
        std::find_if(text + begin, text + size,
                     [](char byte) { return byte == '\r' || byte == '\n'; }) -
        text);
    if (text[end] != '\r' || text[end + 1] != '\n') {
      marks.resize(marksBefore);
      return std::nullopt;
    }
    if (lines % kMarkStride == 0) {
      marks.push_back(begin);
    }
    begin = end + 2;
  }
  Utf8Stream stream;
  stream.Take(reinterpret_cast<const unsigned char*>(text), size);
  utf8 = stream.Finished();
  return lines;
}

void MarkLines(const char* text, std::size_t position, std::size_t size,
               std::vector<std::size_t>& marks) {
  for (std::size_t line = 0; position < size; ++line) {
    if (line % kMarkStride == 0) {
      marks.push_back(position);
    }
    position = NextLineFeed(text, position, size) + 1;
  }
}

std::pair<std::size_t, std::size_t> FindLine(const char* text, std::size_t position,
                                             std::size_t size, std::size_t skip) {
  for (; skip != 0; --skip) {
    position = NextLineFeed(text, position, size) + 1;
  }
  return {position, NextLineFeed(text, position, size)};
}

}  // namespace Portable

#if defined(__SSE2__)

namespace {
struct BlockMasks {
  unsigned carriageReturns;
  unsigned lineFeeds;
  unsigned nuls;
  // Bytes above 127, which only UTF-8's longer characters hold.
  unsigned highBytes;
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
  return {mask('\r'), mask('\n'), mask('\0'),
          static_cast<unsigned>(_mm_movemask_epi8(bytes)) & valid};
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

}  // namespace

namespace Sse2 {

// When the text is in the form this list keeps, every line ending in CR LF and no NUL,
// appends where every kMarkStride-th line begins to the marks and returns the number of
// lines; nothing when it is not. That is the form every file this list writes has, so it
// is worth checking sixteen bytes at a time, in the one pass that marks the lines.
std::optional<std::size_t> IndexCrLfLines(const char* text, std::size_t size,
                                          std::vector<std::size_t>& marks, bool& utf8) {
  if (size == 0) {
    utf8 = true;
    return 0;
  }
  if (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n') {
    return std::nullopt;
  }
  const std::size_t marksBefore = marks.size();
  marks.push_back(0);
  std::size_t toNextMark = kMarkStride;
  std::size_t lines = 0;
  unsigned carriageReturnBefore = 0;
  Utf8Stream stream;
  for (std::size_t position = 0; position < size; position += 16) {
    const BlockMasks masks = ScanBlock(text, position, size);
    // Each LF must follow a CR and each CR precede an LF, the pair possibly split
    // between two blocks.
    const unsigned shiftedReturns = ((masks.carriageReturns << 1) | carriageReturnBefore) & 0xFFFFu;
    if (masks.nuls != 0 || shiftedReturns != masks.lineFeeds) {
      marks.resize(marksBefore);
      return std::nullopt;
    }
    // Only blocks that hold a longer character, or the rest of one, need reading again.
    if (masks.highBytes != 0 || !stream.BetweenCharacters()) {
      stream.Take(reinterpret_cast<const unsigned char*>(text) + position,
                  std::min<std::size_t>(16, size - position));
    }
    carriageReturnBefore = masks.carriageReturns >> 15;
    lines += CountBits(masks.lineFeeds);
    MarkBlock(masks.lineFeeds, position, size, toNextMark, marks);
  }
  utf8 = stream.Finished();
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

}  // namespace Sse2

#endif

}  // namespace LineIndex
