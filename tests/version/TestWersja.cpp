/*
 * Checks how TWersja turns 32-bit words into dotted version text. FormatujWersje is handed the
 * words directly, so splitting and the format string can be tested alone; PodajWersje takes a byte
 * offset and reads the pair from this program's own version resource. Bad formats must raise
 * EConvertError and bad offsets ERangeError.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "Exceptions.h"
#include "Wersja.h"

namespace {

TEST(Wersja, FormatujeCzteryPolowkiSlow) {
  const struct {
    const char* nazwa;
    // None: the component's own default, as a new one has it.
    std::optional<std::string> format;
    // The upper 16 bits of each word come first: 0x00010002 gives 1 and 2. 0xFFFF8000 gives 65535
    // and 32768, which a signed 16-bit reading would turn negative.
    std::uint32_t ms;
    std::uint32_t ls;
    std::string wynik;
  } przypadki[] = {
      {"wersja 1.2.0.2", std::nullopt, 0x00010002, 0x00000002, "1.2.0.2"},
      {"zera", std::nullopt, 0, 0, "0.0.0.0"},
      {"części powyżej 32767 bez znaku", std::nullopt, 0xFFFF8000, 0x7FFFFFFF,
       "65535.32768.32767.65535"},
      {"własny format", "v%d-%d (%d/%d)", 0x00030004, 0x00050006, "v3-4 (5/6)"},
      {"szerokość i zera", "%02d.%d.%d.%04d", 0x00010002, 0x00000007, "01.2.0.0007"},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
    TWersja wersja(nullptr);
    if (przypadek.format) {
      wersja.SetFormatWersji(*przypadek.format);
    }
    EXPECT_EQ(wersja.FormatujWersje(przypadek.ms, przypadek.ls), przypadek.wynik);
  }
}

TEST(Wersja, FormatNieNaCzteryLiczbyToBladFormatu) {
  const struct {
    const char* nazwa;
    std::string format;
  } przypadki[] = {
      {"za mało liczb", "%d-%d"},
      {"za dużo liczb", "%d.%d.%d.%d.%d"},
      {"bez liczb", "wersja"},
      {"pusty", ""},
      {"tekst zamiast liczby", "%s.%d.%d.%d"},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
    TWersja wersja(nullptr);
    wersja.SetFormatWersji(przypadek.format);
    // Setting a bad format raises nothing; the error comes when the text is made, on both paths.
    EXPECT_THROW(wersja.FormatujWersje(0x00010002, 0x00000002), EConvertError);
    EXPECT_THROW(wersja.PodajWersje(8), EConvertError);
    // The component never mends the format itself.
    EXPECT_EQ(wersja.FormatWersji(), przypadek.format);
  }
}

// This program is stamped with file version 65535.1.2.3 and product version 1.2.0.2.
TEST(Wersja, PodajeParySlowSpodPrzesuniecia) {
  const struct {
    const char* nazwa;
    // Eight bytes are read from here, so 44 is the last offset that fits in the 52-byte block.
    int przesuniecie;
    std::string wynik;
  } przypadki[] = {
      {"wersja pliku", 8, "65535.1.2.3"},
      {"wersja produktu", 16, "1.2.0.2"},
      {"pierwsza para: sygnatura i wersja struktury", 0, "65263.1213.1.0"},
      {"ostatnia para: data", 44, "0.0.0.0"},
  };
  const TWersja wersja(nullptr);
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.nazwa);
    EXPECT_EQ(wersja.PodajWersje(przypadek.przesuniecie), przypadek.wynik);
  }
}

TEST(Wersja, PrzesunieciePozaBlokiemToBladZakresu) {
  const TWersja wersja(nullptr);
  // 45 is the first offset too far, as 45 + 8 = 53 passes 52. INT_MAX would overflow if eight were
  // added to it as an int.
  for (const int przesuniecie : {-1, 45, 48, 52, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(przesuniecie);
    EXPECT_THROW(wersja.PodajWersje(przesuniecie), ERangeError);
  }
}

}  // namespace
