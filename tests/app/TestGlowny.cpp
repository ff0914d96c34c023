#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CapturedError.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "Glowny.h"
#include "Konfiguracja.h"
#include "ListaOkienek.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TStringList.h"
#include "TemporaryFolder.h"
#include "Uzytkownik.h"

namespace {

// The file's bytes: each line followed by CR LF.
std::string Linie(const std::vector<std::string>& linie) {
  std::string tekst;
  for (const std::string& linia : linie) {
    tekst += linia + "\r\n";
  }
  return tekst;
}

// The message of the string list's index error that the operation meets on these lines;
// anything else gives a text no window shows, so the comparison fails and says why.
std::string BladIndeksu(const std::vector<std::string>& tresc,
                        const std::function<void(const TStringList&)>& operacja) {
  TStringList linie;
  for (const std::string& linia : tresc) {
    linie.Add(linia);
  }
  const CapturedError blad = CaptureError([&] { operacja(linie); });
  return blad.className == "EStringListError"
             ? blad.message
             : "no index error, but " + ::testing::PrintToString(blad);
}

std::string BladListyNazw(const std::vector<std::string>& tresc) {
  return BladIndeksu(tresc, [](const TStringList& linie) {
    Konfiguracja::PodajNazwy(linie, [](const std::string&) {});
  });
}

const std::vector<std::string> kDwaZestawy = {"Praca",
                                              "2",
                                              "http://example.com/",
                                              "0",
                                              "0",
                                              "800",
                                              "600",
                                              "about:blank",
                                              "-8",
                                              "-8",
                                              "1296",
                                              "1040",
                                              "Dom",
                                              "0"};

// The main window over a configuration file in a folder of the test's own, which each test
// lays out afresh. Message boxes are answered here and remembered.
class GlownyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TfGlowny::UstawPlikKonfiguracji(plik_);
    pytania_.clear();
    odpowiedz_ = IDYES;
    Application->SetTitle("Kafran");
    Application->SetMessageBoxSeam([this](const TApplication::MessageBoxCall& pytanie) {
      pytania_.push_back(pytanie);
      return odpowiedz_;
    });
  }

  void TearDown() override {
    delete fGlowny;
    fGlowny = nullptr;
    Application->SetMessageBoxSeam(Uzytkownik::NieoczekiwanePytanie);
    TfGlowny::UstawPlikKonfiguracji("");
  }

  // Writes the configuration file (none when not given), then opens the window.
  void Otworz(const std::optional<std::string>& zawartosc) {
    if (zawartosc) {
      WriteBytes(plik_, *zawartosc);
    }
    Application->CreateForm(&fGlowny);
    Uzytkownik::Pokaz(*fGlowny);
  }

  std::string Plik() const { return ReadBytes(plik_); }

  static std::vector<std::string> Nazwy() {
    std::vector<std::string> nazwy;
    for (int i = 0; i < fGlowny->cbWczytane->Items().Count(); ++i) {
      nazwy.push_back(fGlowny->cbWczytane->Items().Strings(i));
    }
    return nazwy;
  }

  // The message of an error about the file's content, as the window shows it.
  std::string Uszkodzony(const std::string& komunikat) const {
    return "Plik „" + plik_ + "” jest uszkodzony. " + komunikat;
  }

  // Checks that exactly one error box was shown, with the message.
  void OczekujBledu(const std::string& komunikat) {
    ASSERT_EQ(pytania_.size(), 1u);
    EXPECT_EQ(pytania_[0].Text, komunikat);
    EXPECT_EQ(pytania_[0].Caption, "Kafran");
    EXPECT_EQ(pytania_[0].Flags, MB_OK | MB_ICONERROR);
    pytania_.clear();
  }

  // Puts windows into the found list, as a refresh does.
  static void Znalezione(const std::vector<TOkienko>& okienka) {
    fGlowny->lvZnalezione->Items().Clear();
    for (const TOkienko& okienko : okienka) {
      ListaOkienek::DodajWiersz(*fGlowny->lvZnalezione, okienko);
    }
  }

  // Types the name and clicks "Zapisz listę jako:" on the first tab.
  static void Zapisz(const std::string& nazwa) {
    fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet1);
    Uzytkownik::Wpisz(*fGlowny->cbZapiszJako, nazwa);
    Uzytkownik::Kliknij(*fGlowny->bZapisz);
  }

  // Chooses the set on the second tab and clicks "Usuń".
  static void Usun(int indeks) {
    fGlowny->PageControl1->SetActivePage(fGlowny->TabSheet2);
    Uzytkownik::Wybierz(*fGlowny->cbWczytane, indeks);
    Uzytkownik::Kliknij(*fGlowny->bUsun);
  }

  // The chooser has no choice and the shown set is empty, as after every refill.
  static void OczekujPustegoWyboru() {
    EXPECT_EQ(fGlowny->cbWczytane->ItemIndex(), -1);
    EXPECT_EQ(fGlowny->cbWczytane->Text(), "");
    EXPECT_EQ(fGlowny->lvWczytane->Items().Count(), 0);
  }

  TemporaryFolder folder_{"kafran-glowny"};
  std::string plik_ = folder_.PathOf("kafran.txt");
  std::vector<TApplication::MessageBoxCall> pytania_;
  int odpowiedz_ = IDYES;
};

// One test of the window for each case of a table, each case on a window and a file of
// its own.
template <class Przypadek>
class GlownyTabelaTest : public GlownyTest, public ::testing::WithParamInterface<Przypadek> {};

// A case's name as GoogleTest takes it: its words run together, each capitalised.
template <class Przypadek>
std::string NazwaPrzypadku(const ::testing::TestParamInfo<Przypadek>& przypadek) {
  std::string nazwa;
  bool nowyWyraz = true;
  for (const char znak : std::string(przypadek.param.nazwa)) {
    if (std::isalnum(static_cast<unsigned char>(znak)) == 0) {
      nowyWyraz = true;
    } else {
      nazwa += nowyWyraz ? static_cast<char>(std::toupper(static_cast<unsigned char>(znak))) : znak;
      nowyWyraz = false;
    }
  }
  return nazwa;
}

struct PrzypadekStartu {
  const char* nazwa;
  std::optional<std::string> plik;
  std::vector<std::string> nazwy;
  std::optional<std::string> blad;
};

using StartGlownego = GlownyTabelaTest<PrzypadekStartu>;

TEST_P(StartGlownego, ShowsTheSavedNamesOrTheErrorThatStoppedTheWalk) {
  const PrzypadekStartu& przypadek = GetParam();
  Otworz(przypadek.plik);
  if (przypadek.blad) {
    OczekujBledu(Uszkodzony(*przypadek.blad));
  } else {
    EXPECT_TRUE(pytania_.empty());
  }
  EXPECT_EQ(Nazwy(), przypadek.nazwy);
  // Shown as well: a walk that stops on an error still ends the chooser's update.
  EXPECT_EQ(Uzytkownik::WidoczneWpisy(*fGlowny->cbWczytane), przypadek.nazwy);
  EXPECT_EQ(fGlowny->Caption(), "Kafran - 0.0.0.0");
  EXPECT_EQ(fGlowny->PageControl1->ActivePage(), fGlowny->TabSheet2);
  EXPECT_TRUE(fGlowny->Visible());
  OczekujPustegoWyboru();
  EXPECT_EQ(fGlowny->lvZnalezione->Items().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , StartGlownego,
    ::testing::Values(
        PrzypadekStartu{"no file", std::nullopt, {}, std::nullopt},
        PrzypadekStartu{"empty file", "", {}, std::nullopt},
        PrzypadekStartu{"two sets", Linie(kDwaZestawy), {"Praca", "Dom"}, std::nullopt},
        PrzypadekStartu{"a last name without its count is listed, then the index error",
                        Linie({"Dom", "0", "Ostatni"}),
                        {"Dom", "Ostatni"},
                        BladListyNazw({"Dom", "0", "Ostatni"})},
        PrzypadekStartu{
            "a count that is no number",
            Linie({"Dom", "zero"}),
            {"Dom"},
            "Liczba okien zestawu „Dom” w wierszu 2, „zero”, nie jest liczbą całkowitą."}),
    NazwaPrzypadku<PrzypadekStartu>);

TEST_F(GlownyTest, ChoosingASetShowsItsWindowsAndASetCutShortShowsTheIndexError) {
  std::vector<std::string> linie = kDwaZestawy;
  // The last set promises two windows and holds one and a half.
  for (const char* linia : {"Obciety", "2", "about:blank", "1", "2", "3", "4", "about:blank"}) {
    linie.push_back(linia);
  }
  Otworz(Linie(linie));
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(Nazwy(), (std::vector<std::string>{"Praca", "Dom", "Obciety"}));

  Uzytkownik::Wybierz(*fGlowny->cbWczytane, 0);
  EXPECT_EQ(ListaOkienek::CzytajWiersze(*fGlowny->lvWczytane),
            (std::vector<TOkienko>{{"http://example.com/", "0", "0", "800", "600"},
                                   {"about:blank", "-8", "-8", "1296", "1040"}}));

  Uzytkownik::Wybierz(*fGlowny->cbWczytane, 2);
  OczekujBledu(Uszkodzony(BladIndeksu(
      linie, [](const TStringList& wczytane) { Konfiguracja::CzytajOkienka(wczytane, 14); })));
  EXPECT_EQ(fGlowny->lvWczytane->Items().Count(), 0);

  Uzytkownik::Wybierz(*fGlowny->cbWczytane, 1);
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(fGlowny->lvWczytane->Items().Count(), 0);
}

TEST_F(GlownyTest, SaveBeforeAnyRefreshWritesASetOfNoWindows) {
  Otworz(std::nullopt);
  Zapisz("Pusty");
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(Plik(), Linie({"Pusty", "0"}));
  EXPECT_EQ(Nazwy(), std::vector<std::string>{"Pusty"});
  EXPECT_EQ(fGlowny->cbZapiszJako->Text(), "Pusty");
  EXPECT_EQ(fGlowny->PageControl1->ActivePage(), fGlowny->TabSheet1);
}

TEST_F(GlownyTest, SaveUnderAnExistingNameReplacesItAtTheEndAndClearsTheChoice) {
  Otworz(Linie(kDwaZestawy));
  Uzytkownik::Wybierz(*fGlowny->cbWczytane, 0);
  ASSERT_EQ(fGlowny->lvWczytane->Items().Count(), 2);

  // The name as typed, with a letter outside ASCII, lands in the file as UTF-8.
  Znalezione({{"http://example.com/żółw", "-1280", "0", "640", "480"}});
  Zapisz("Praca ł");
  Znalezione({{"about:blank", "10", "20", "30", "40"}});
  Zapisz("Praca");
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(Plik(), Linie({"Dom", "0", "Praca \xC5\x82", "1",
                           "http://example.com/\xC5\xBC\xC3\xB3\xC5\x82w", "-1280", "0", "640",
                           "480", "Praca", "1", "about:blank", "10", "20", "30", "40"}));
  EXPECT_EQ(Nazwy(), (std::vector<std::string>{"Dom", "Praca ł", "Praca"}));
  OczekujPustegoWyboru();
}

struct PrzypadekUsuniecia {
  const char* nazwa;
  std::vector<std::string> plik;
  int odpowiedz;
  // The file and the names after the answer.
  std::vector<std::string> potem;
  std::vector<std::string> nazwy;
};

using UsuniecieZPytaniem = GlownyTabelaTest<PrzypadekUsuniecia>;

TEST_P(UsuniecieZPytaniem, AsksAndOnlyYesRemovesTheSet) {
  const PrzypadekUsuniecia& przypadek = GetParam();
  Otworz(Linie(przypadek.plik));
  odpowiedz_ = przypadek.odpowiedz;
  Usun(0);
  ASSERT_EQ(pytania_.size(), 1u);
  EXPECT_EQ(pytania_[0].Text, "Usunąć?");
  EXPECT_EQ(pytania_[0].Caption, "Potwierdź");
  EXPECT_EQ(pytania_[0].Flags, MB_YESNO | MB_ICONWARNING);
  EXPECT_TRUE(std::filesystem::exists(plik_));
  EXPECT_EQ(Plik(), Linie(przypadek.potem));
  EXPECT_EQ(Nazwy(), przypadek.nazwy);
  if (przypadek.odpowiedz == IDYES) {
    OczekujPustegoWyboru();
  } else {
    // Nothing changed: the set stays chosen and shown.
    EXPECT_EQ(fGlowny->cbWczytane->ItemIndex(), 0);
    EXPECT_EQ(fGlowny->lvWczytane->Items().Count(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , UsuniecieZPytaniem,
    ::testing::Values(
        PrzypadekUsuniecia{"yes", kDwaZestawy, IDYES, {"Dom", "0"}, {"Dom"}},
        PrzypadekUsuniecia{"no", kDwaZestawy, IDNO, kDwaZestawy, {"Praca", "Dom"}},
        PrzypadekUsuniecia{
            "closed without an answer", kDwaZestawy, IDCANCEL, kDwaZestawy, {"Praca", "Dom"}},
        // The file stays, empty, rather than going with its last set.
        PrzypadekUsuniecia{"yes to the only set", {"Jedyny", "0"}, IDYES, {}, {}}),
    NazwaPrzypadku<PrzypadekUsuniecia>);

TEST_F(GlownyTest, DeleteWithNothingChosenDoesNothing) {
  Otworz(Linie(kDwaZestawy));
  Uzytkownik::Kliknij(*fGlowny->bUsun);
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(Plik(), Linie(kDwaZestawy));
  EXPECT_EQ(Nazwy(), (std::vector<std::string>{"Praca", "Dom"}));
}

TEST_F(GlownyTest, AFailedWriteIsShownOnceAndTheNextWriteStoresTheChange) {
  Otworz(std::nullopt);
  // A folder where the file should be cannot be replaced by a file.
  std::filesystem::create_directory(plik_);
  Zapisz("Pierwszy");
  ASSERT_EQ(pytania_.size(), 1u);
  EXPECT_EQ(pytania_[0].Caption, "Kafran");
  EXPECT_EQ(pytania_[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_NE(pytania_[0].Text.find(plik_), std::string::npos) << pytania_[0].Text;
  pytania_.clear();
  EXPECT_EQ(Nazwy(), std::vector<std::string>{"Pierwszy"});

  // The window goes on, and the change kept in memory reaches the file with the next save.
  std::filesystem::remove(plik_);
  Zapisz("Drugi");
  EXPECT_TRUE(pytania_.empty());
  EXPECT_EQ(Plik(), Linie({"Pierwszy", "0", "Drugi", "0"}));
}

// What stands where the configuration file should be, and what reading it says.
struct PrzypadekNieczytelnegoPliku {
  const char* nazwa;
  void (*przygotuj)(const std::string& plik);
  std::string (*blad)(const std::string& plik);
  std::vector<std::string> nazwy;
  // Only a user who is not root is stopped by the file's permissions.
  bool tylkoBezRoota;
  // The cause every refused write names, when it is only the start of the error above.
  std::string (*przyczyna)(const std::string& plik) = nullptr;
};

using NieczytelnyPlik = GlownyTabelaTest<PrzypadekNieczytelnegoPliku>;

TEST_P(NieczytelnyPlik, IsNeverReplaced) {
  const PrzypadekNieczytelnegoPliku& przypadek = GetParam();
  if (przypadek.tylkoBezRoota && geteuid() == 0) {
    GTEST_SKIP() << "permissions do not stop root";
  }
  przypadek.przygotuj(plik_);
  const auto stan = [this] {
    const auto status = std::filesystem::symlink_status(plik_);
    return std::pair{status.type(), std::filesystem::is_regular_file(status) ? Plik() : ""};
  };
  const auto przed = stan();
  const std::string blad = przypadek.blad(plik_);
  Otworz(std::nullopt);
  OczekujBledu(blad);
  EXPECT_EQ(Nazwy(), przypadek.nazwy);

  const std::string odmowa = "Nic nie zapisano: plik „" + plik_ +
                             "” nie został przy starcie wczytany w całości, a zapis zastąpiłby "
                             "to, czego nie wczytano. Przyczyna: " +
                             (przypadek.przyczyna != nullptr ? przypadek.przyczyna(plik_) : blad);
  Znalezione({{"about:blank", "1", "2", "3", "4"}});
  Zapisz("Nowy");
  OczekujBledu(odmowa);
  if (!przypadek.nazwy.empty()) {
    Usun(0);
    OczekujBledu(odmowa);
  }
  EXPECT_EQ(Nazwy(), przypadek.nazwy);
  EXPECT_EQ(stan(), przed);
}

const std::string kTekstZaNul = Linie({"Praca", "0"}) + std::string(1, '\0') + Linie({"Dom", "0"});

INSTANTIATE_TEST_SUITE_P(
    , NieczytelnyPlik,
    ::testing::Values(
        PrzypadekNieczytelnegoPliku{
            "a folder",
            [](const std::string& p) { std::filesystem::create_directory(p); },
            [](const std::string& p) {
              return "Nie można odczytać pliku „" + p + "”: w miejscu pliku jest folder.";
            },
            {},
            false},
        // A plain open would wait for a writer for ever.
        PrzypadekNieczytelnegoPliku{"a FIFO",
                                    [](const std::string& p) { mkfifo(p.c_str(), 0600); },
                                    [](const std::string& p) {
                                      return "Nie można odczytać pliku „" + p +
                                             "”: to nie jest zwykły plik.";
                                    },
                                    {},
                                    false},
        PrzypadekNieczytelnegoPliku{
            "text after a NUL",
            [](const std::string& p) { WriteBytes(p, kTekstZaNul); },
            [](const std::string& p) {
              return "Plik „" + p +
                     "” ma w wierszu 3 znak NUL, na którym kończy się tekst; 8 dalszych "
                     "bajtów nie wczytano.";
            },
            {"Praca"},
            false},
        // The set the NUL cut short is damaged too, but the NUL is its cause.
        PrzypadekNieczytelnegoPliku{
            "a NUL before a sets count",
            [](const std::string& p) {
              WriteBytes(p, Linie({"Praca", "0"}) + "Zes" + std::string(1, '\0') + "\r\n0\r\n");
            },
            [](const std::string& p) {
              return "Plik „" + p +
                     "” ma w wierszu 3 znak NUL, na którym kończy się tekst; 5 dalszych "
                     "bajtów nie wczytano. Plik „" +
                     p +
                     "” jest uszkodzony. Zestaw „Zes” z wiersza 3 nie ma wiersza z liczbą okien.";
            },
            {"Praca", "Zes"},
            false,
            [](const std::string& p) {
              return "Plik „" + p +
                     "” ma w wierszu 3 znak NUL, na którym kończy się tekst; 5 dalszych "
                     "bajtów nie wczytano.";
            }},
        // A start that took the loop for a missing file showed nothing and let a save
        // replace the link.
        PrzypadekNieczytelnegoPliku{
            "a loop of links",
            [](const std::string& p) {
              std::filesystem::create_symlink(std::filesystem::path(p).filename(), p);
            },
            [](const std::string& p) {
              return "Nie można odczytać pliku „" + p + "”: zbyt wiele dowiązań symbolicznych.";
            },
            {},
            false},
        PrzypadekNieczytelnegoPliku{"no read permission",
                                    [](const std::string& p) {
                                      WriteBytes(p, Linie({"Praca", "0"}));
                                      chmod(p.c_str(), 0);
                                    },
                                    [](const std::string& p) {
                                      return "Nie można odczytać pliku „" + p +
                                             "”: brak uprawnień.";
                                    },
                                    {},
                                    true}),
    NazwaPrzypadku<PrzypadekNieczytelnegoPliku>);

}  // namespace
