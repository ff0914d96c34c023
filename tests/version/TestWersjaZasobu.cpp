#include <gtest/gtest.h>

#include "Wersja.h"

namespace {

// Built into several programs, each linked with a different version resource or none;
// the build tells each what it must read and names its suite, so that ctest tells them apart.
TEST(ZESTAW_WERSJI_ZASOBU, CzytaWersjeZapisanaWProgramie) {
  const TWersja wersja(nullptr);
  EXPECT_EQ(wersja.PodajWersje(8), OCZEKIWANA_WERSJA_PLIKU);
  EXPECT_EQ(wersja.PodajWersje(16), OCZEKIWANA_WERSJA_PRODUKTU);
}

}  // namespace
