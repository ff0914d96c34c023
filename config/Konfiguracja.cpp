#include "Konfiguracja.h"

#include <cstdint>

#include "Exceptions.h"
#include "Modules.h"
#include "SysUtils.h"
#include "TStringList.h"

namespace {

// A set's number of windows and the position where the next set begins.
struct TNaglowek {
  int Liczba;
  int Nastepny;
};

// Reads the count of the set whose name is at the position. A count that is not an
// integer, a negative one, and one that carries the next position past the largest
// integer stop here, so that no walk can stand still, step back or wrap.
TNaglowek CzytajNaglowek(const TStringList& linie, int pozycja) {
  const int wierszLiczby = CheckedAdd(pozycja, 1);
  const std::string tekst = linie.Strings(wierszLiczby);
  const int liczba = StrToInt(tekst);
  if (liczba < 0) {
    throw ERangeError("Liczba okien „" + tekst + "” w wierszu " +
                      IntToStr(std::int64_t{wierszLiczby} + 1) + " jest ujemna.");
  }
  return {liczba, CheckedAdd(CheckedAdd(pozycja, 2), CheckedMultiply(liczba, 5))};
}

// A set cut short by the end of the list raises the list's own index error, naming the
// set's last line.
void SprawdzCalosc(const TStringList& linie, const TNaglowek& naglowek) {
  if (naglowek.Nastepny > linie.Count()) {
    linie.Strings(naglowek.Nastepny - 1);
  }
}

// Walks every set, raising on the first damaged one, and calls
// naZestaw(pozycja, naglowek) for each. Changes run only after a whole walk, so that a
// damaged file is left exactly as it was and no later write can lose a set from it.
template <typename NaZestaw>
void PrzejdzCalosc(const TStringList& linie, const NaZestaw& naZestaw) {
  for (int pozycja = 0; pozycja < linie.Count();) {
    const TNaglowek naglowek = CzytajNaglowek(linie, pozycja);
    SprawdzCalosc(linie, naglowek);
    naZestaw(pozycja, naglowek);
    pozycja = naglowek.Nastepny;
  }
}

// A value with a line break would come back from the file as more lines, and one with a
// NUL would end the file's text there; either way the sets after it would be lost.
void SprawdzWartosc(const std::string& wartosc) {
  if (wartosc.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw EConvertError("Tekst „" + wartosc +
                        "” zawiera znak końca wiersza lub znak NUL, więc nie może być zapisany.");
  }
}

}  // namespace

namespace Konfiguracja {

std::string NazwaPliku() {
  return ChangeFileExt(GetModuleFileName(nullptr), ".txt");
}

void Wczytaj(TStringList& linie, const std::string& plik) {
  if (FileExists(plik)) {
    linie.LoadFromFile(plik);
  }
}

void PodajNazwy(const TStringList& linie, const std::function<void(const std::string&)>& naNazwe) {
  for (int pozycja = 0; pozycja < linie.Count();
       pozycja = CzytajNaglowek(linie, pozycja).Nastepny) {
    naNazwe(linie.Strings(pozycja));
  }
}

std::optional<int> ZnajdzZestaw(const TStringList& linie, std::string_view nazwa) {
  for (int pozycja = 0; pozycja < linie.Count();
       pozycja = CzytajNaglowek(linie, pozycja).Nastepny) {
    if (linie.Strings(pozycja) == nazwa) {
      return pozycja;
    }
  }
  return std::nullopt;
}

std::vector<TOkienko> CzytajOkienka(const TStringList& linie, int pozycja) {
  const TNaglowek naglowek = CzytajNaglowek(linie, pozycja);
  SprawdzCalosc(linie, naglowek);
  std::vector<TOkienko> okienka;
  okienka.reserve(static_cast<std::size_t>(naglowek.Liczba));
  for (int wiersz = pozycja + 2; wiersz < naglowek.Nastepny; wiersz += 5) {
    okienka.push_back({linie.Strings(wiersz), linie.Strings(wiersz + 1), linie.Strings(wiersz + 2),
                       linie.Strings(wiersz + 3), linie.Strings(wiersz + 4)});
  }
  return okienka;
}

void ZapiszZestaw(TStringList& linie, const std::string& nazwa,
                  const std::vector<TOkienko>& okienka) {
  SprawdzWartosc(nazwa);
  for (const TOkienko& okienko : okienka) {
    for (const std::string* wartosc :
         {&okienko.Adres, &okienko.X, &okienko.Y, &okienko.Szer, &okienko.Wys}) {
      SprawdzWartosc(*wartosc);
    }
  }
  const int liczba = CheckedNarrow(static_cast<std::int64_t>(okienka.size()));
  // Raises before anything is removed when the list could not hold the new set.
  CheckedAdd(linie.Count(), CheckedAdd(2, CheckedMultiply(liczba, 5)));

  struct TZakres {
    int Poczatek;
    int Koniec;
  };
  std::vector<TZakres> doUsuniecia;
  PrzejdzCalosc(linie, [&linie, &nazwa, &doUsuniecia](int pozycja, const TNaglowek& naglowek) {
    if (linie.Strings(pozycja) == nazwa) {
      doUsuniecia.push_back({pozycja, naglowek.Nastepny});
    }
  });
  // The last first, so that the positions of the others stay as the walk found them.
  for (auto zestaw = doUsuniecia.rbegin(); zestaw != doUsuniecia.rend(); ++zestaw) {
    linie.Delete(zestaw->Poczatek, zestaw->Koniec - zestaw->Poczatek);
  }

  linie.Add(nazwa);
  linie.Add(IntToStr(liczba));
  for (const TOkienko& okienko : okienka) {
    linie.Add(okienko.Adres);
    linie.Add(okienko.X);
    linie.Add(okienko.Y);
    linie.Add(okienko.Szer);
    linie.Add(okienko.Wys);
  }
}

void UsunZestaw(TStringList& linie, int pozycja) {
  std::optional<int> nastepny;
  PrzejdzCalosc(linie, [pozycja, &nastepny](int naglowek, const TNaglowek& zestaw) {
    if (naglowek == pozycja) {
      nastepny = zestaw.Nastepny;
    }
  });
  if (!nastepny) {
    throw EStringListError("Pozycja " + IntToStr(pozycja) + " nie jest początkiem zestawu.");
  }
  linie.Delete(pozycja, *nastepny - pozycja);
}

void Zapisz(const TStringList& linie, const std::string& plik) {
  linie.SaveToFile(plik);
}

}  // namespace Konfiguracja
