/*
 * Exercises a flat list of lines holding named sets of windows: a name, a count, then five lines
 * for each window. The next name stands at position + 2 + 5 * count, so headers are found by
 * walking from the top. Konfiguracja works on the list in memory and TPlikKonfiguracji carries it
 * to and from disk, so a change is loaded, made and saved in separate steps. The helpers turn
 * lists, results and captured errors into plain strings that tables of cases can compare. List
 * positions count from 0, the row numbers in messages from 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CapturedError.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "Konfiguracja.h"
#include "PlikKonfiguracji.h"
#include "TStringList.h"
#include "TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Linie = std::vector<std::string>;

// Appends to whatever the list already holds, so callers pass a fresh one.
void Wypelnij(TStringList& lista, const Linie& linie) {
  for (const std::string& linia : linie) {
    lista.Add(linia);
  }
}

// A copy in a standard vector, which gtest can compare and print line by line.
Linie ZawartoscListy(const TStringList& lista) {
  Linie linie;
  for (int indeks = 0; indeks < lista.Count(); ++indeks) {
    linie.push_back(lista.Strings(indeks));
  }
  return linie;
}

// The bytes of a file holding the lines: each followed by CR LF.
std::string Bajty(const Linie& linie) {
  // {"a", "0"} becomes "a\r\n0\r\n"; no lines give an empty file.
  std::string bajty;
  for (const std::string& linia : linie) {
    bajty += linia + "\r\n";
  }
  return bajty;
}

// The names the walk hands on, then the error it stopped with ("EConvertError: …"), if any.
Linie NazwyIBlad(const TStringList& lista) {
  Linie nazwy;
  const CapturedError blad = CaptureError(
      [&] { Konfiguracja::PodajNazwy(lista, [&](const std::string& n) { nazwy.push_back(n); }); });
  // A CapturedError equal to the default one means that nothing was thrown. Names handed on before
  // an error stay in the result, which shows how far the walk got.
  if (blad != CapturedError{}) {
    nazwy.push_back(::testing::PrintToString(blad));
  }
  return nazwy;
}

// Folds three outcomes into one string: the position as a number, "brak" when no set has the name,
// or the error that stopped the search.
std::string Znajdz(const TStringList& lista, const std::string& nazwa) {
  std::string wynik = "brak";
  const CapturedError blad = CaptureError([&] {
    if (const auto pozycja = Konfiguracja::ZnajdzZestaw(lista, nazwa)) {
      wynik = std::to_string(*pozycja);
    }
  });
  return blad == CapturedError{} ? wynik : ::testing::PrintToString(blad);
}

// Gives only the number of windows read, or the error; their contents are checked in a test of
// their own.
std::string Czytaj(const TStringList& lista, int pozycja) {
  std::string wynik;
  const CapturedError blad = CaptureError([&] {
    wynik = std::to_string(Konfiguracja::CzytajOkienka(lista, pozycja).size()) + " okienek";
  });
  return blad == CapturedError{} ? wynik : ::testing::PrintToString(blad);
}

// Headers stand at 0, 12 and 14: "Dom" has two windows, so 0 + 2 + 5 * 2 = 12, and the set after
// it has none, so 12 + 2 = 14. The last set ends at 14 + 2 + 5 = 21, the size of the list.
const Linie kDwaZestawy = {
    // "Dom" holds the texts "Praca" and "0" in its records.
    "Dom", "2", "Praca", "0", "0", "800", "600", "http://example.com/", "-8", "-8", "1936", "1056",
    // A name like a number, with no windows.
    "0", "0",
    // A name equal to an address of another set.
    "Praca", "1", "about:blank", "10", "20", "300", "400"};

// Puts the same lists through the walk, the search and the reading of one set, because damage
// shows differently in each. A last set whose windows are cut short ends the walk quietly, and
// only reading that set fails.
TEST(Konfiguracja, PrzechodziPoNaglowkachZestawow) {
  struct Szukanie {
    const char* nazwa;
    std::string wynik;
  };
  struct Odczyt {
    // Where a set's name stands, not its count or its first window.
    int pozycja;
    std::string wynik;
  };
  // The two huge counts overflow at different steps. 5 * 2147483647 is already too large for an
  // int, while 5 * 429496729 = 2147483645 still fits and only adding position 2 and the two header
  // lines, giving 2147483649, goes past the limit. Both have to be reported with the true row
  // number.
  const struct {
    const char* opis;
    Linie linie;
    Linie nazwy;
    // The search compares a name before it reads the count below it. So "a" is found at 0 although
    // its own count is "x1", while looking for "b" has to step over that count and fails.
    std::vector<Szukanie> szukania;
    std::vector<Odczyt> odczyty;
  } przypadki[] = {
      {"brak zestawów", {}, {}, {{"", "brak"}}, {}},
      {"nazwy jak liczba i adres znajdowane po nagłówku",
       kDwaZestawy,
       {"Dom", "0", "Praca"},
       {{"Praca", "14"}, {"0", "12"}, {"about:blank", "brak"}, {"800", "brak"}},
       {{0, "2 okienek"}, {12, "0 okienek"}, {14, "1 okienek"}}},
      {"nazwy różne wielkością liter to dwa zestawy",
       {"praca", "0", "Praca", "0"},
       {"praca", "Praca"},
       {{"Praca", "2"}, {"praca", "0"}, {"PRACA", "brak"}, {"Praca ", "brak"}},
       {}},
      {"pusta nazwa", {"", "0", "a", "0"}, {"", "a"}, {{"", "0"}, {"a", "2"}}, {}},
      {"plik urwany po nazwie",
       {"a", "0", "b"},
       {"a", "b", "EStringListError: Zestaw „b” z wiersza 3 nie ma wiersza z liczbą okien."},
       {{"a", "0"},
        {"b", "2"},
        {"c", "EStringListError: Zestaw „b” z wiersza 3 nie ma wiersza z liczbą okien."}},
       {{2, "EStringListError: Zestaw „b” z wiersza 3 nie ma wiersza z liczbą okien."}}},
      {"ostatniemu zestawowi brak wierszy okienek",
       {"a", "0", "b", "2", "x", "1", "2", "3", "4", "y"},
       {"a", "b"},
       {{"b", "2"}, {"c", "brak"}},
       {{0, "0 okienek"},
        {2,
         "EStringListError: Zestaw „b” z wiersza 3 urywa się: jego okienka (2) zajmują wiersze "
         "do 14, a plik ma ich 10."}}},
      {"liczba okien nie jest liczbą",
       {"a", "x1", "b", "0"},
       {"a",
        "EConvertError: Liczba okien zestawu „a” w wierszu 2, „x1”, nie jest liczbą "
        "całkowitą."},
       {{"a", "0"},
        {"b",
         "EConvertError: Liczba okien zestawu „a” w wierszu 2, „x1”, nie jest liczbą "
         "całkowitą."}},
       {{0,
         "EConvertError: Liczba okien zestawu „a” w wierszu 2, „x1”, nie jest liczbą "
         "całkowitą."}}},
      {"liczba okien ze znakiem plus",
       {"a", "+0"},
       {"a",
        "EConvertError: Liczba okien zestawu „a” w wierszu 2, „+0”, nie jest liczbą "
        "całkowitą."},
       {},
       {}},
      // Walked as written, -1 would step back to the name "a" and loop for ever.
      {"ujemna liczba okien",
       {"a", "0", "b", "-1", "c", "0"},
       {"a", "b", "ERangeError: Liczba okien zestawu „b” w wierszu 4, „-1”, jest ujemna."},
       {{"c", "ERangeError: Liczba okien zestawu „b” w wierszu 4, „-1”, jest ujemna."}},
       {{2, "ERangeError: Liczba okien zestawu „b” w wierszu 4, „-1”, jest ujemna."}}},
      // Counts too large for any list end the walk as a set cut short, never wrap.
      {"liczba okien, której pięciokrotność nie mieści się w liczbie całkowitej",
       {"a", "2147483647"},
       {"a"},
       {{"b", "brak"}},
       {{0,
         "EStringListError: Zestaw „a” z wiersza 1 urywa się: jego okienka (2147483647) "
         "zajmują wiersze do 10737418237, a plik ma ich 2."}}},
      {"pozycja następnego zestawu poza liczbą całkowitą",
       {"a", "0", "b", "429496729"},
       {"a", "b"},
       {{"c", "brak"}},
       {{2,
         "EStringListError: Zestaw „b” z wiersza 3 urywa się: jego okienka (429496729) "
         "zajmują wiersze do 2147483649, a plik ma ich 4."}}},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.opis);
    TStringList lista;
    Wypelnij(lista, przypadek.linie);

    EXPECT_EQ(NazwyIBlad(lista), przypadek.nazwy);
    for (const Szukanie& szukanie : przypadek.szukania) {
      SCOPED_TRACE(szukanie.nazwa);
      EXPECT_EQ(Znajdz(lista, szukanie.nazwa), szukanie.wynik);
    }
    for (const Odczyt& odczyt : przypadek.odczyty) {
      SCOPED_TRACE(odczyt.pozycja);
      EXPECT_EQ(Czytaj(lista, odczyt.pozycja), odczyt.wynik);
    }
    // Walking, searching and reading leave the list as it was, after an error too.
    EXPECT_EQ(ZawartoscListy(lista), przypadek.linie);
  }
}

// The fields stay text and keep their order, the address first and the four numbers after it. The
// first address equals another set's name, which must make no difference to reading by position.
TEST(Konfiguracja, CzytaOkienkaWKolejnosciPliku) {
  TStringList lista;
  Wypelnij(lista, kDwaZestawy);
  const std::vector<TOkienko> oczekiwane = {{"Praca", "0", "0", "800", "600"},
                                            {"http://example.com/", "-8", "-8", "1936", "1056"}};
  EXPECT_EQ(Konfiguracja::CzytajOkienka(lista, 0), oczekiwane);
}

// A save checks the list to its end before it changes anything, and is stricter than the walk over
// names: a last set cut short stops it too.
TEST(Konfiguracja, ZapisUszkodzonejListyNieUsuwaNiczegoAUsuniecieTylkoSwojZestaw) {
  // Each list starts with a whole set named "a", so a save walking and removing as it
  // goes would already have dropped it when the damage stops the walk. A delete walks
  // only up to its set, so damage after it does not keep it from going.
  const struct {
    const char* opis;
    Linie linie;
    CapturedError blad;
  } przypadki[] = {
      {"liczba okien nie jest liczbą",
       {"a", "0", "b", "x"},
       {"EConvertError", "Liczba okien zestawu „b” w wierszu 4, „x”, nie jest liczbą całkowitą."}},
      {"plik urwany po nazwie",
       {"a", "0", "b"},
       {"EStringListError", "Zestaw „b” z wiersza 3 nie ma wiersza z liczbą okien."}},
      {"ostatni zestaw urwany",
       {"a", "0", "b", "1", "x", "1"},
       {"EStringListError",
        "Zestaw „b” z wiersza 3 urywa się: jego okienka (1) zajmują wiersze do 9, a plik ma "
        "ich 6."}},
      {"ujemna liczba okien",
       {"a", "0", "b", "-2", "c", "0"},
       {"ERangeError", "Liczba okien zestawu „b” w wierszu 4, „-2”, jest ujemna."}},
      {"pozycja następnego zestawu poza liczbą całkowitą",
       {"a", "0", "b", "429496729"},
       {"EStringListError",
        "Zestaw „b” z wiersza 3 urywa się: jego okienka (429496729) zajmują wiersze do "
        "2147483649, a plik ma ich 4."}},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.opis);
    TStringList lista;
    Wypelnij(lista, przypadek.linie);

    EXPECT_EQ(CaptureError([&] { Konfiguracja::ZapiszZestaw(lista, "a", {}); }), przypadek.blad);
    // A name not yet in the list meets the same error, so the check does not depend on there being
    // a set to replace.
    EXPECT_EQ(CaptureError([&] { Konfiguracja::ZapiszZestaw(lista, "nowy", {}); }), przypadek.blad);
    EXPECT_EQ(ZawartoscListy(lista), przypadek.linie);

    // Works on the same list after two refused saves, which also shows that they left it usable.
    Konfiguracja::UsunZestaw(lista, 0);
    // Set "a" has no windows, so exactly its name and count go, and the damaged lines behind it
    // stay.
    EXPECT_EQ(ZawartoscListy(lista), Linie(przypadek.linie.begin() + 2, przypadek.linie.end()));
  }
}

// The opposite order: reaching position 2 means stepping over the count of "b", and that cannot be
// read.
TEST(Konfiguracja, UsuniecieZatrzymujeUszkodzonyZestawPrzedWybranym) {
  TStringList lista;
  Wypelnij(lista, {"b", "x", "a", "0"});
  EXPECT_EQ(
      CaptureError([&] { Konfiguracja::UsunZestaw(lista, 2); }),
      (CapturedError{"EConvertError",
                     "Liczba okien zestawu „b” w wierszu 2, „x”, nie jest liczbą całkowitą."}));
  EXPECT_EQ(ZawartoscListy(lista), (Linie{"b", "x", "a", "0"}));
}

// Repeats whole strings, so the length in bytes depends on the text: "ą" takes two bytes in UTF-8,
// and 150 of them take 300.
std::string Powtorz(const std::string& tekst, int razy) {
  std::string wynik;
  for (int i = 0; i < razy; ++i) {
    wynik += tekst;
  }
  return wynik;
}

// A line end inside a text would split it into two lines and shift every header after it, so such
// a text is refused before the list is touched.
TEST(Konfiguracja, ZapisOdrzucaTekstZKoncemWierszaLubNul) {
  const struct {
    const char* opis;
    std::string nazwa;
    TOkienko okienko;
    // The text as the message quotes it. The long name is cut after "x" and 99 letters, 1 + 2 * 99
    // = 199 bytes, because the hundredth letter would end at byte 201, past the bound of 200. The
    // NUL needs std::string with an explicit length, as a plain literal would end at it.
    std::string tekst;
  } przypadki[] = {
      {"LF w nazwie", "a\nb", {"about:blank", "0", "0", "1", "1"}, "a\nb"},
      {"CR w adresie", "a", {"http://x/\ry", "0", "0", "1", "1"}, "http://x/\ry"},
      {"NUL w liczbie",
       "a",
       {"about:blank", "0", std::string("1\0", 2), "1", "1"},
       std::string("1\0", 2)},
      // Quoted up to 200 bytes, cut before a character.
      {"długa nazwa",
       std::string("x").append(Powtorz("ą", 150)).append("\n"),
       {"about:blank", "0", "0", "1", "1"},
       std::string("x").append(Powtorz("ą", 99)).append("…")},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.opis);
    TStringList lista;
    // Two of the cases save under this same name "a", so a set removed before the texts were
    // checked would be missing at the end.
    Wypelnij(lista, {"a", "0"});
    EXPECT_EQ(CaptureError(
                  [&] { Konfiguracja::ZapiszZestaw(lista, przypadek.nazwa, {przypadek.okienko}); }),
              (CapturedError{"EFCreateError",
                             "Tekst „" + przypadek.tekst +
                                 "” zawiera znak końca wiersza lub znak NUL, więc nie może być "
                                 "zapisany."}));
    EXPECT_EQ(ZawartoscListy(lista), (Linie{"a", "0"}));
  }
}

TEST(Konfiguracja, UsuniecieOdrzucaPozycjeSpozaNaglowkow) {
  TStringList lista;
  Wypelnij(lista, kDwaZestawy);
  // One position before the list, one on the first window's address in "Dom", one on a count line
  // that reads like a name, and 21, just past the last line.
  for (const int pozycja : {-1, 2, 13, 21}) {
    SCOPED_TRACE(pozycja);
    EXPECT_EQ(CaptureError([&] { Konfiguracja::UsunZestaw(lista, pozycja); }),
              (CapturedError{"EStringListError", "Pozycja " + std::to_string(pozycja) +
                                                     " nie jest początkiem zestawu."}));
  }
  EXPECT_EQ(ZawartoscListy(lista), kDwaZestawy);
}

// Przetworz runs a step and rethrows its error under the same class with the file named. Errors
// about the content say that the file is damaged; EFCreateError says that it could not be saved
// and was left unchanged. The steps here only throw, so no file is needed.
TEST(PlikKonfiguracji, BledyTresciNazywajaPlikAInneNie) {
  const TPlikKonfiguracji plik("/tmp/kafran.txt");
  const struct {
    const char* opis;
    std::function<void()> krok;
    CapturedError blad;
  } przypadki[] = {
      {"liczba",
       [] { throw EConvertError("Zła liczba."); },
       {"EConvertError", "Plik „/tmp/kafran.txt” jest uszkodzony. Zła liczba."}},
      {"urwany zestaw",
       [] { throw EStringListError("Urwany."); },
       {"EStringListError", "Plik „/tmp/kafran.txt” jest uszkodzony. Urwany."}},
      {"ujemna liczba",
       [] { throw ERangeError("Ujemna."); },
       {"ERangeError", "Plik „/tmp/kafran.txt” jest uszkodzony. Ujemna."}},
      {"tekst z końcem wiersza",
       [] { throw EFCreateError("Tekst."); },
       {"EFCreateError",
        "Nie można zapisać pliku „/tmp/kafran.txt”. Tekst. Plik nie został zmieniony."}},
      {"bez błędu", [] {}, {}},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.opis);
    EXPECT_EQ(CaptureError([&] { plik.Przetworz(przypadek.krok); }), przypadek.blad);
  }
}

TEST(Konfiguracja, PlikToSciezkaProgramuZRozszerzeniemTxt) {
  // /proc/self/exe links to the running program, so the expected path follows the executable and
  // not the working folder.
  EXPECT_EQ(Konfiguracja::NazwaPliku(),
            fs::read_symlink("/proc/self/exe").replace_extension(".txt").string());
}

// The configuration file in a folder of the test's own.
class KonfiguracjaWPliku : public ::testing::Test {
 protected:
  // Has to be declared before plik_, whose initialiser asks it for a path; members are initialised
  // in the order of their declaration.
  TemporaryFolder folder_{"kafran-konfiguracja"};
  std::string plik_ = folder_.PathOf("kafran.txt");
};

// The temporary file of a save killed before the first one finished goes at the start.
TEST_F(KonfiguracjaWPliku, BezPlikuNieMaZestawowAPierwszyZapisGoTworzy) {
  WriteBytes(plik_ + ".1a2b.tmp", "Pra");
  TStringList lista;
  TPlikKonfiguracji(plik_).Wczytaj(lista);
  // A missing file loads as an empty list without an error, and by then the leftover temporary
  // file is gone from the folder.
  EXPECT_EQ(NazwyIBlad(lista), Linie{});
  EXPECT_EQ(folder_.Entries(), Linie{});

  Konfiguracja::ZapiszZestaw(lista, "Praca",
                             {{"http://example.com/", "-8", "0", "1024", "768"},
                              {"about:blank", "100", "200", "300", "400"}});
  // The list was filled in memory only; this is the step that creates the file.
  TPlikKonfiguracji(plik_).Zapisz(lista);
  EXPECT_EQ(ReadBytes(plik_), Bajty({"Praca", "2", "http://example.com/", "-8", "0", "1024", "768",
                                     "about:blank", "100", "200", "300", "400"}));
}

// Saving removes every set of exactly that name and appends the new one, so a replaced set moves
// to the end and duplicates shrink to one: b, a, b, c, b becomes a, c, b.
TEST_F(KonfiguracjaWPliku, ZapisZastepujeZestawyTejNazwyIDopisujeNaKoncu) {
  const Linie a = {"a", "1", "http://a/", "1", "2", "3", "4"};
  const Linie b = {"b", "0"};
  const Linie wielkieB = {"B", "0"};
  // Its window has the address "b", which must not be taken for a set of that name when "b" is
  // replaced.
  const Linie c = {"c", "1", "b", "-1", "-2", "3", "4"};
  // Joins whole sets into the lines of one list, so the cases can show order by set.
  const auto polacz = [](std::initializer_list<Linie> zestawy) {
    Linie linie;
    for (const Linie& zestaw : zestawy) {
      linie.insert(linie.end(), zestaw.begin(), zestaw.end());
    }
    return linie;
  };
  const struct {
    const char* opis;
    Linie plik;
    std::string nazwa;
    std::vector<TOkienko> okienka;
    Linie oczekiwane;
  } przypadki[] = {
      {"nowa nazwa na końcu", polacz({a, b}), "d", {}, polacz({a, b, {"d", "0"}})},
      {"istniejąca nazwa przenosi się na koniec",
       polacz({a, b, c}),
       "b",
       {{"about:blank", "0", "0", "640", "480"}},
       polacz({a, c, {"b", "1", "about:blank", "0", "0", "640", "480"}})},
      {"każdy zestaw tej nazwy znika", polacz({b, a, b, c, b}), "b", {}, polacz({a, c, b})},
      {"nazwa różna wielkością liter zostaje",
       polacz({b, wielkieB}),
       "b",
       {},
       polacz({wielkieB, b})},
      {"pusta nazwa", polacz({a}), "", {}, polacz({a, {"", "0"}})},
  };
  for (const auto& przypadek : przypadki) {
    SCOPED_TRACE(przypadek.opis);
    // Each case writes the file anew, so none depends on what the one before it saved.
    WriteBytes(plik_, Bajty(przypadek.plik));
    TStringList lista;
    // A new TPlikKonfiguracji for each step on the same path: what passes from loading to saving
    // is the list alone.
    TPlikKonfiguracji(plik_).Wczytaj(lista);

    Konfiguracja::ZapiszZestaw(lista, przypadek.nazwa, przypadek.okienka);
    TPlikKonfiguracji(plik_).Zapisz(lista);
    EXPECT_EQ(ReadBytes(plik_), Bajty(przypadek.oczekiwane));
  }
}

TEST_F(KonfiguracjaWPliku, UsuniecieZostawiaInneZestawyBajtWBajt) {
  // Other sets' lines are written back exactly, bytes above 127 and blanks included,
  // even when the file came with LF line ends and no final one.
  WriteBytes(plik_, "a\n0\nb\n1\n\xC5\xBC\xC3\xB3\xC5\x82w \n1\n2\n3\n4\nc\n0");
  TStringList lista;
  TPlikKonfiguracji(plik_).Wczytaj(lista);

  // ZnajdzZestaw returns an optional, dereferenced directly because the file written above does
  // contain the set.
  Konfiguracja::UsunZestaw(lista, *Konfiguracja::ZnajdzZestaw(lista, "a"));
  TPlikKonfiguracji(plik_).Zapisz(lista);
  // Every line now ends in CR LF, the last one included, although the input had bare LF and
  // nothing after the final "0".
  EXPECT_EQ(ReadBytes(plik_),
            "b\r\n1\r\n\xC5\xBC\xC3\xB3\xC5\x82w \r\n1\r\n2\r\n3\r\n4\r\nc\r\n0\r\n");

  // Goes on with the same list, not reloaded, and now removes the last set, so the end of the file
  // has to close up cleanly.
  Konfiguracja::UsunZestaw(lista, *Konfiguracja::ZnajdzZestaw(lista, "c"));
  TPlikKonfiguracji(plik_).Zapisz(lista);
  EXPECT_EQ(ReadBytes(plik_), "b\r\n1\r\n\xC5\xBC\xC3\xB3\xC5\x82w \r\n1\r\n2\r\n3\r\n4\r\n");
}

// A file the older program wrote in code page 1250: the names read right, and the next
// save writes the whole file in UTF-8 with every set in it.
TEST_F(KonfiguracjaWPliku, PlikWStronieKodowej1250CzytaSieAZapisujeWUtf8) {
  // One byte per letter here, two in the expected UTF-8: 0xEA comes back as 0xC4 0x99. The address
  // has such a byte as well, so conversion has to reach every line and not only the names.
  WriteBytes(plik_, Bajty({"Pi\xEAtro \xBF\xF3\xB3te", "1", "http://example.com/\xB9", "-8", "0",
                           "1024", "768", "\x8C\xE6ma", "0"}));
  TStringList lista;
  TPlikKonfiguracji(plik_).Wczytaj(lista);
  EXPECT_EQ(NazwyIBlad(lista),
            (Linie{"Pi\xC4\x99tro \xC5\xBC\xC3\xB3\xC5\x82te", "\xC5\x9A\xC4\x87ma"}));

  // The new name is passed in UTF-8 already, so the saved file would mix encodings if the loaded
  // lines had kept their old bytes.
  Konfiguracja::ZapiszZestaw(lista, "\xC5\x9Bwit", {});
  TPlikKonfiguracji(plik_).Zapisz(lista);
  EXPECT_EQ(ReadBytes(plik_),
            Bajty({"Pi\xC4\x99tro \xC5\xBC\xC3\xB3\xC5\x82te", "1", "http://example.com/\xC4\x85",
                   "-8", "0", "1024", "768", "\xC5\x9A\xC4\x87ma", "0", "\xC5\x9Bwit", "0"}));
}

// Changing the list and writing it are separate steps, so a failed write loses neither the change
// in memory nor the old file.
TEST_F(KonfiguracjaWPliku, NieudanyZapisZostawiaZmianeWLiscieIStaryPlik) {
  WriteBytes(plik_, Bajty({"a", "0"}));
  TStringList lista;
  TPlikKonfiguracji(plik_).Wczytaj(lista);
  Konfiguracja::ZapiszZestaw(lista, "b", {});

  // A target that is a folder cannot be replaced, whoever runs the test.
  fs::create_directories(folder_.Path() / "katalog.txt");
  // Two ways to fail: the parent folder does not exist, or a folder stands where the file should
  // go. Each has its own reason in the message.
  for (const auto& [cel, powod] :
       {std::pair{folder_.PathOf("brak/kafran.txt"), "nie ma takiego pliku ani folderu"},
        std::pair{folder_.PathOf("katalog.txt"), "w miejscu pliku jest folder"}}) {
    SCOPED_TRACE(cel);
    EXPECT_EQ(CaptureError([&] { TPlikKonfiguracji(cel).Zapisz(lista); }),
              (CapturedError{"EFCreateError", "Nie można zapisać pliku „" + cel + "”: " + powod +
                                                  ". Plik nie został zmieniony."}));
  }
  EXPECT_TRUE(fs::is_empty(folder_.Path() / "katalog.txt"));
  // Nothing but the two known entries, so the failed saves left no temporary file behind.
  EXPECT_EQ(folder_.Entries(), (Linie{"kafran.txt", "katalog.txt"}));
  EXPECT_EQ(ReadBytes(plik_), Bajty({"a", "0"}));

  EXPECT_EQ(ZawartoscListy(lista), (Linie{"a", "0", "b", "0"}));
  // The same list goes to a good path without making the change again, and the set "b" arrives on
  // disk.
  TPlikKonfiguracji(plik_).Zapisz(lista);
  EXPECT_EQ(ReadBytes(plik_), Bajty({"a", "0", "b", "0"}));
}

}  // namespace
