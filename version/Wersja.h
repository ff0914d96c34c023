#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TComponent.h"

// Reads the version numbers stamped into the program's own executable (its version
// resource) once, when created, and prints them as text.
class TWersja : public TComponent {
 public:
  // Sets the default format, then reads the version resource.
  explicit TWersja(TComponent* owner);

  // The format of four numbers that PodajWersje and FormatujWersje use.
  const std::string& FormatWersji() const { return FFormatWersji; }
  void SetFormatWersji(std::string formatWersji) { FFormatWersji = std::move(formatWersji); }

  // Copies the fixed file information of the executable's version resource into
  // FInfoPliku, or zeros when the executable has none.
  void WczytajInfo();

  // The version pair at the byte offset of the fixed file information (8 the file
  // version, 16 the product version), formatted. Raises ERangeError for an offset
  // outside 0 to 44, and EConvertError when the format does not take four integers.
  std::string PodajWersje(int offset) const;

  // The four 16-bit halves of the two words, high half first, through FormatWersji.
  // Raises EConvertError when the format does not take four integers.
  std::string FormatujWersje(std::uint32_t ms, std::uint32_t ls) const;

 private:
  // The fixed file-information block: thirteen 32-bit words.
  static constexpr std::size_t kRozmiarInfoPliku = 13 * 4;
  using TInfoPliku = std::array<std::uint8_t, kRozmiarInfoPliku>;

  std::string FFormatWersji;
  TInfoPliku FInfoPliku{};
};
