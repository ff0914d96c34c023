/*
 * Brings text of uncertain encoding to UTF-8. LinesToUtf8 cuts the text at its line ends and asks
 * IsUtf8 about each line; the ones that fail go through Windows1250ToUtf8, which looks up bytes
 * from 0x80 on in a constant table. IsUtf8 leaves the judging of sequences to a Utf8Stream and
 * itself only skips blocks of ASCII.
 */
#include "Windows1250.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Utf8Stream.h"

namespace {

// The characters of bytes 0x80 to 0xFF; below them the code page is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  //
};

// Whether the sixteen bytes at the position are all ASCII: most of any file is, and this
// passes over it a block at a time.
bool SixteenAscii(const unsigned char* bytes) {
  std::uint64_t words[2];
  // Copied, since the bytes may start at any alignment.
  std::memcpy(words, bytes, sizeof words);
  return ((words[0] | words[1]) & 0x8080808080808080u) == 0;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  Utf8Stream stream;
  for (std::size_t at = 0; at < size && stream.Valid();) {
    // A block may be skipped only between characters: after a lone 0xC4, sixteen ASCII bytes must
    // still reach the stream, which then finds the sequence broken.
    if (stream.BetweenCharacters() && size - at >= 16 && SixteenAscii(bytes + at)) {
      at += 16;
      continue;
    }
    const std::size_t piece = std::min<std::size_t>(16, size - at);
    stream.Take(bytes + at, piece);
    at += piece;
  }
  return stream.Finished();
}

std::string Windows1250ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 2);
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80u) {
      utf8 += byte;
      continue;
    }
    const char16_t character = kUpperHalf[code - 0x80u];
    // Below 0x800 two bytes are enough: 0xB9 gives 0x0105, written C4 85. Others take three: 0x80
    // gives 0x20AC, written E2 82 AC.
    if (character < 0x800u) {
      utf8 += static_cast<char>(0xC0u | (character >> 6));
    } else {
      utf8 += static_cast<char>(0xE0u | (character >> 12));
      utf8 += static_cast<char>(0x80u | ((character >> 6) & 0x3Fu));
    }
    utf8 += static_cast<char>(0x80u | (character & 0x3Fu));
  }
  return utf8;
}

std::string LinesToUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 4);
  std::size_t begin = 0;
  while (begin < text.size()) {
    // With no line end left the search gives npos, which the minimum turns into the text's end.
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    const std::string_view line = text.substr(begin, end - begin);
    if (IsUtf8(line)) {
      result.append(line);
    } else {
      result += Windows1250ToUtf8(line);
    }
    // The whole run of CRs and LFs is copied at once, blank lines included: in "a\r\n\r\nb" end is
    // 1 and next is 5. Line or run holds at least one byte, so begin moves on every time.
    const std::size_t next = std::min(text.find_first_not_of("\r\n", end), text.size());
    result.append(text.substr(end, next - end));
    begin = next;
  }
  return result;
}
