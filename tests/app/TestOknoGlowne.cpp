#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Glowny.h"
#include "ProjektOkna.h"
#include "TApplication.h"
#include "TemporaryFolder.h"
#include "Uzytkownik.h"

// The main window's design and keyboard, the same on every toolkit.

namespace {

// The main window over a configuration file of the test's own, not there yet; no message
// box is expected.
class OknoGlowneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TfGlowny::UstawPlikKonfiguracji(folder_.PathOf("kafran.txt"));
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
    Application->CreateForm(&fGlowny);
    Uzytkownik::Pokaz(*fGlowny);
  }

  void TearDown() override {
    delete fGlowny;
    fGlowny = nullptr;
    TfGlowny::UstawPlikKonfiguracji("");
  }

  TemporaryFolder folder_{"kafran-okno"};
};

TEST_F(OknoGlowneTest, ControlsStandAsDesignedAndFollowTheWindowsSize) {
  const TProjekt projekt{Uzytkownik::DpiEkranu()};
  for (const auto& [szerokosc, wysokosc] : {std::pair{457, 374}, std::pair{600, 500}}) {
    fGlowny->SetBounds(fGlowny->Left(), fGlowny->Top(), projekt.Skaluj(szerokosc),
                       projekt.Skaluj(wysokosc));
    Uzytkownik::Pokaz(*fGlowny);
    projekt.SprawdzUklad(szerokosc, wysokosc);
  }
}

TEST_F(OknoGlowneTest, TabGoesThroughTheControlsInTheDesignedOrder) {
  // The second page is shown; the first page's controls are out of reach.
  const std::vector<std::string> kolejnosc = {
      "PageControl1",  "lvWczytane",        "cbWczytane", "bUsun",       "bOtworzOkienka",
      "bUstawOkienka", "bZamknijWszystkie", "bZmWidok",   "PageControl1"};
  std::vector<std::string> odwiedzone;
  for (std::size_t i = 0; i < kolejnosc.size(); ++i) {
    const TWinControl* aktywna = fGlowny->ActiveControl();
    odwiedzone.push_back(aktywna == nullptr ? "(none)" : aktywna->Name());
    Uzytkownik::Tab(*fGlowny);
  }
  EXPECT_EQ(odwiedzone, kolejnosc);
}

}  // namespace
