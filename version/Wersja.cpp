#include "Wersja.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "Exceptions.h"
#include "Modules.h"
#include "Resources.h"
#include "SysUtils.h"
#include "WersjaTeksty.h"

namespace {

// The VS_VERSIONINFO header that precedes the fixed file information in every version
// resource: three words, the key VS_VERSION_INFO with its zero, padding to 32 bits.
constexpr std::size_t kDlugoscNaglowka = 40;

// Little-endian, whatever the machine's own order.
std::uint32_t CzytajSlowo(std::span<const std::uint8_t> bajty, std::size_t offset) {
  return std::uint32_t{bajty[offset]} | std::uint32_t{bajty[offset + 1]} << 8 |
         std::uint32_t{bajty[offset + 2]} << 16 | std::uint32_t{bajty[offset + 3]} << 24;
}

}  // namespace

TWersja::TWersja(TComponent* owner) : TComponent(owner), FFormatWersji(kFormatWersji) {
  WczytajInfo();
}

void TWersja::WczytajInfo() {
  FInfoPliku.fill(0);
  const HMODULE modul = GetModuleHandle(nullptr);
  const HRSRC zasob = FindResourceA(modul, MAKEINTRESOURCEA(1), RT_VERSION);
  if (zasob == nullptr) {
    return;
  }
  const HGLOBAL wczytany = LoadResource(modul, zasob);
  // A resource too short to hold the fixed block counts as none: its end is not read past.
  if (wczytany == nullptr || SizeofResource(modul, zasob) < kDlugoscNaglowka + FInfoPliku.size()) {
    return;
  }
  const auto* bajty = static_cast<const std::uint8_t*>(LockResource(wczytany));
  std::copy_n(bajty + kDlugoscNaglowka, FInfoPliku.size(), FInfoPliku.begin());
}

std::string TWersja::PodajWersje(int offset) const {
  // Two words from the offset on must lie inside the block.
  if (offset < 0 || static_cast<std::size_t>(offset) + 8 > FInfoPliku.size()) {
    throw ERangeError("Przesunięcie " + IntToStr(offset) +
                      " wykracza poza informację o wersji pliku.");
  }
  const auto poczatek = static_cast<std::size_t>(offset);
  return FormatujWersje(CzytajSlowo(FInfoPliku, poczatek), CzytajSlowo(FInfoPliku, poczatek + 4));
}

std::string TWersja::FormatujWersje(std::uint32_t ms, std::uint32_t ls) const {
  return Format(FFormatWersji, {ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF});
}
