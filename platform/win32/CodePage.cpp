/*
 * Converts between UTF-16 and UTF-8 in plain code, one code point at a time. WideToAnsi joins
 * surrogate pairs and writes through AppendUtf8; AnsiToWide repeats DecodeUtf8 until the text is
 * used up and writes through AppendUtf16. Malformed input does not stop a conversion, but a round
 * trip does not restore it.
 */
#include "CodePage.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The lead byte's high bits give the length and each following byte carries six bits. U+0142
// becomes 0xC0 | 5 and 0x80 | 2, that is C5 82. Surrogates must be replaced by the caller, as they
// are not checked here.
void AppendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    // For U+1F600 the offset is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    const char32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
}

// Decodes one code point starting at position and moves past it. An invalid sequence
// (a stray continuation byte, a truncated or overlong form, a surrogate, a value above
// U+10FFFF) yields the replacement character and skips only its first byte, so the
// following valid text survives.
char32_t DecodeUtf8(std::string_view text, std::size_t& position) {
  // The caller must keep position below text.size(). Only a complete, valid sequence moves
  // position past the continuation bytes, at the end.
  const auto lead = static_cast<unsigned char>(text[position]);
  ++position;
  if (lead < 0x80) {
    return lead;
  }
  // length counts the continuation bytes, and smallest is the lowest value that needs this form.
  // C0 80 decodes to 0, below 0x80, and is refused as overlong.
  int length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    codePoint = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    codePoint = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    codePoint = lead & 0x07;
    smallest = 0x10000;
  } else {
    return kReplacementCharacter;
  }
  if (text.size() - position < static_cast<std::size_t>(length)) {
    return kReplacementCharacter;
  }
  for (int i = 0; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return kReplacementCharacter;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || IsHighSurrogate(codePoint) ||
      IsLowSurrogate(codePoint)) {
    return kReplacementCharacter;
  }
  position += static_cast<std::size_t>(length);
  return codePoint;
}

}  // namespace

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  // A starting size only: one UTF-16 unit can need three bytes, and the string then grows.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra step of i skips the
      // low half, which would otherwise count as a lone surrogate.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacementCharacter;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no byte yields more than one unit: four bytes make at most a
  // surrogate pair, and an invalid byte makes one U+FFFD.
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    AppendUtf16(out, DecodeUtf8(text, position));
  }
  return out;
}
