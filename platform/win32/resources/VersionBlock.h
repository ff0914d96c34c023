#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "WinTypes.h"

// Builds a version resource at compile time, laid out as Windows lays out VS_VERSIONINFO:
// a tree of nodes, each a header of three words (its length in bytes, the length of its
// value, its type: 0 binary, 1 text), a zero-terminated UTF-16 key, padding to 32 bits,
// its value, then its children, each starting on a 32-bit boundary. The root's value is
// the fixed file information (VS_FIXEDFILEINFO, thirteen little-endian double words);
// its children are a StringFileInfo with one string table and a VarFileInfo with the
// table's language and code page.
//
//   constexpr VersionBlockSource kSource{{1, 2, 0, 2}, {1, 2, 0, 2}, u"Kafran"};
//   constexpr auto kBlock = BuildVersionBlock<VersionBlockSize(kSource)>(kSource);

// Four parts a.b.c.d of a version.
using VersionNumber = std::array<WORD, 4>;

struct VersionBlockSource {
  VersionNumber fileVersion;
  VersionNumber productVersion;
  std::u16string_view productName;
};

// The string table is in Polish, the program's language, and in UTF-16 (code page 1200).
inline constexpr WORD kVersionBlockLanguage = 0x0415;
inline constexpr WORD kVersionBlockCodePage = 1200;

// Where the fixed file information starts in the block, and its size.
inline constexpr std::size_t kVersionBlockFixedInfoOffset = 40;
inline constexpr std::size_t kVersionBlockFixedInfoSize = 52;

namespace version_block_detail {

// Counts the bytes of the block: the first pass, which sizes it.
class Counter {
 public:
  constexpr void Put(std::uint8_t) { ++position_; }
  constexpr void Patch(std::size_t, std::uint8_t) {}
  constexpr std::size_t Position() const { return position_; }

 private:
  std::size_t position_ = 0;
};

// Fills the block: the second pass. Writing past its end is an error, which at compile
// time stops the build.
template <std::size_t Size>
class Filler {
 public:
  constexpr void Put(std::uint8_t value) { bytes_.at(position_++) = value; }
  constexpr void Patch(std::size_t at, std::uint8_t value) { bytes_.at(at) = value; }
  constexpr std::size_t Position() const { return position_; }
  constexpr const std::array<std::uint8_t, Size>& Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, Size> bytes_{};
  std::size_t position_ = 0;
};

template <typename Sink>
constexpr void PutWord(Sink& sink, WORD value) {
  sink.Put(static_cast<std::uint8_t>(value & 0xFF));
  sink.Put(static_cast<std::uint8_t>(value >> 8));
}

template <typename Sink>
constexpr void PutDword(Sink& sink, DWORD value) {
  PutWord(sink, static_cast<WORD>(value & 0xFFFF));
  PutWord(sink, static_cast<WORD>(value >> 16));
}

// The text and its terminating zero.
template <typename Sink>
constexpr void PutText(Sink& sink, std::u16string_view text) {
  for (const char16_t character : text) {
    PutWord(sink, static_cast<WORD>(character));
  }
  PutWord(sink, 0);
}

template <typename Sink>
constexpr void Align(Sink& sink) {
  while (sink.Position() % 4 != 0) {
    sink.Put(0);
  }
}

// Writes a node's header and key and returns where it starts, so that EndNode can fill
// in its length once its value and children are written.
template <typename Sink>
constexpr std::size_t BeginNode(Sink& sink, WORD valueLength, WORD type, std::u16string_view key) {
  Align(sink);
  const std::size_t start = sink.Position();
  PutWord(sink, 0);
  PutWord(sink, valueLength);
  PutWord(sink, type);
  PutText(sink, key);
  Align(sink);
  return start;
}

template <typename Sink>
constexpr void EndNode(Sink& sink, std::size_t start) {
  const std::size_t length = sink.Position() - start;
  if (length > 0xFFFF) {
    throw std::length_error("A version resource node is longer than 65535 bytes.");
  }
  sink.Patch(start, static_cast<std::uint8_t>(length & 0xFF));
  sink.Patch(start + 1, static_cast<std::uint8_t>(length >> 8));
}

// A text value; its value length counts UTF-16 characters with the terminating zero.
template <typename Sink>
constexpr void PutString(Sink& sink, std::u16string_view key, std::u16string_view value) {
  if (value.size() >= 0xFFFF) {
    throw std::length_error("A version resource string is longer than 65534 characters.");
  }
  const std::size_t start = BeginNode(sink, static_cast<WORD>(value.size() + 1), 1, key);
  PutText(sink, value);
  EndNode(sink, start);
}

// The decimal text a.b.c.d of a version; at most 23 characters.
struct VersionText {
  std::array<char16_t, 23> characters{};
  std::size_t length = 0;

  constexpr std::u16string_view View() const { return {characters.data(), length}; }
};

constexpr VersionText FormatVersion(const VersionNumber& version) {
  VersionText text;
  for (std::size_t part = 0; part < version.size(); ++part) {
    if (part > 0) {
      text.characters.at(text.length++) = u'.';
    }
    std::array<char16_t, 5> digits{};
    std::size_t count = 0;
    WORD value = version[part];
    do {
      digits.at(count++) = static_cast<char16_t>(u'0' + value % 10);
      value = static_cast<WORD>(value / 10);
    } while (value != 0);
    while (count > 0) {
      text.characters.at(text.length++) = digits.at(--count);
    }
  }
  return text;
}

// The string table's key: language and code page as eight upper-case hexadecimal digits.
constexpr std::array<char16_t, 8> TableKey() {
  constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";
  const DWORD value = (DWORD{kVersionBlockLanguage} << 16) | kVersionBlockCodePage;
  std::array<char16_t, 8> key{};
  for (std::size_t digit = 0; digit < key.size(); ++digit) {
    key.at(digit) = kHexDigits[(value >> (28 - 4 * digit)) & 0xF];
  }
  return key;
}

constexpr DWORD MostSignificant(const VersionNumber& version) {
  return (DWORD{version[0]} << 16) | version[1];
}

constexpr DWORD LeastSignificant(const VersionNumber& version) {
  return (DWORD{version[2]} << 16) | version[3];
}

template <typename Sink>
constexpr void WriteVersionBlock(Sink& sink, const VersionBlockSource& source) {
  const std::size_t root = BeginNode(sink, kVersionBlockFixedInfoSize, 0, u"VS_VERSION_INFO");
  PutDword(sink, 0xFEEF04BD);  // signature
  PutDword(sink, 0x00010000);  // structure version 1.0
  PutDword(sink, MostSignificant(source.fileVersion));
  PutDword(sink, LeastSignificant(source.fileVersion));
  PutDword(sink, MostSignificant(source.productVersion));
  PutDword(sink, LeastSignificant(source.productVersion));
  PutDword(sink, 0x3F);        // every flag is meaningful
  PutDword(sink, 0);           // and none is set: a release build
  PutDword(sink, 0x00040004);  // for 32-bit Windows NT
  PutDword(sink, 1);           // an application
  PutDword(sink, 0);           // no subtype
  PutDword(sink, 0);           // no date
  PutDword(sink, 0);

  const std::size_t stringFileInfo = BeginNode(sink, 0, 1, u"StringFileInfo");
  const std::array<char16_t, 8> tableKey = TableKey();
  const std::size_t table = BeginNode(sink, 0, 1, {tableKey.data(), tableKey.size()});
  PutString(sink, u"ProductName", source.productName);
  PutString(sink, u"FileVersion", FormatVersion(source.fileVersion).View());
  PutString(sink, u"ProductVersion", FormatVersion(source.productVersion).View());
  EndNode(sink, table);
  EndNode(sink, stringFileInfo);

  const std::size_t varFileInfo = BeginNode(sink, 0, 1, u"VarFileInfo");
  const std::size_t translation = BeginNode(sink, 4, 0, u"Translation");
  PutWord(sink, kVersionBlockLanguage);
  PutWord(sink, kVersionBlockCodePage);
  EndNode(sink, translation);
  EndNode(sink, varFileInfo);

  EndNode(sink, root);
}

}  // namespace version_block_detail

// The size in bytes of the block built from the source.
constexpr std::size_t VersionBlockSize(const VersionBlockSource& source) {
  version_block_detail::Counter counter;
  version_block_detail::WriteVersionBlock(counter, source);
  return counter.Position();
}

// The block built from the source; Size must be VersionBlockSize(source).
template <std::size_t Size>
constexpr std::array<std::uint8_t, Size> BuildVersionBlock(const VersionBlockSource& source) {
  version_block_detail::Filler<Size> filler;
  version_block_detail::WriteVersionBlock(filler, source);
  if (filler.Position() != Size) {
    throw std::length_error("The version block does not fill the size it was given.");
  }
  return filler.Bytes();
}
