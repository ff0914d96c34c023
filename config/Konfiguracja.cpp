#include "Konfiguracja.h"

#include <cstdint>

#include "Exceptions.h"
#include "Modules.h"
#include "ShortText.h"
#include "SysUtils.h"
#include "TStringList.h"

namespace {

// A set's number of windows and the position where the next set begins, which may lie
// past the end of a list that was cut short.
struct TNaglowek {
  int Liczba;
  std::int64_t Nastepny;
};

std::string Wiersz(std::int64_t pozycja) {
  return IntToStr(pozycja + 1);
}

// Reads the count of the set whose name is at the position. A missing count, one that is
// not an integer and a negative one raise an error naming the line and the set, so that
// no walk can stand still or step back. The name is read only for a message: the walks
// read every set's header, and most never need it.
TNaglowek CzytajNaglowek(const TStringList& linie, int pozycja) {
  const auto nazwa = [&linie, pozycja] { return Quoted(linie.Strings(pozycja)); };
  if (pozycja < 0 || pozycja >= linie.Count()) {
    RaiseIndexError("listy", pozycja);
  }
  if (pozycja + 1 >= linie.Count()) {
    throw EStringListError("Zestaw " + nazwa() + " z wiersza " + Wiersz(pozycja) +
                           " nie ma wiersza z liczbą okien.");
  }
  const std::string tekst = linie.Strings(pozycja + 1);
  int liczba = 0;
  try {
    liczba = StrToInt(tekst);
  } catch (const EConvertError&) {
    throw EConvertError("Liczba okien zestawu " + nazwa() + " w wierszu " + Wiersz(pozycja + 1) +
                        ", " + Quoted(tekst) + ", nie jest liczbą całkowitą.");
  }
  if (liczba < 0) {
    throw ERangeError("Liczba okien zestawu " + nazwa() + " w wierszu " + Wiersz(pozycja + 1) +
                      ", " + Quoted(tekst) + ", jest ujemna.");
  }
  return {liczba, pozycja + 2 + std::int64_t{liczba} * 5};
}

// A set cut short by the end of the list raises the list's index error, naming the set
// and the lines it lacks.
void SprawdzCalosc(const TStringList& linie, int pozycja, const TNaglowek& naglowek) {
  if (naglowek.Nastepny > linie.Count()) {
    throw EStringListError(
        "Zestaw " + Quoted(linie.Strings(pozycja)) + " z wiersza " + Wiersz(pozycja) +
        " urywa się: jego okienka (" + IntToStr(naglowek.Liczba) + ") zajmują wiersze do " +
        IntToStr(naglowek.Nastepny) + ", a plik ma ich " + IntToStr(linie.Count()) + ".");
  }
}

// Walks every set, raising on the first damaged one, and calls
// naZestaw(pozycja, naglowek) for each. Changes run only after a whole walk, so that a
// damaged file is left exactly as it was and no later write can lose a set from it.
template <typename NaZestaw>
void PrzejdzCalosc(const TStringList& linie, const NaZestaw& naZestaw) {
  for (int pozycja = 0; pozycja < linie.Count();) {
    const TNaglowek naglowek = CzytajNaglowek(linie, pozycja);
    SprawdzCalosc(linie, pozycja, naglowek);
    naZestaw(pozycja, naglowek);
    pozycja = static_cast<int>(naglowek.Nastepny);
  }
}

// A value with a line break would come back from the file as more lines, and one with a
// NUL would end the file's text there; either way the sets after it would be lost. The
// message quotes the value's start only: a pasted value may be megabytes long.
void SprawdzWartosc(const std::string& wartosc) {
  constexpr std::size_t kNajdluzszyCytat = 200;
  if (wartosc.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw EFCreateError("Tekst " + Quoted(ShortText(wartosc, kNajdluzszyCytat)) +
                        " zawiera znak końca wiersza lub znak NUL, więc nie może być zapisany.");
  }
}

}  // namespace

namespace Konfiguracja {

std::string NazwaPliku() {
  return ChangeFileExt(GetModuleFileName(nullptr), ".txt");
}

void PodajNazwy(const TStringList& linie, const std::function<void(const std::string&)>& naNazwe) {
  for (std::int64_t pozycja = 0; pozycja < linie.Count();
       pozycja = CzytajNaglowek(linie, static_cast<int>(pozycja)).Nastepny) {
    naNazwe(linie.Strings(static_cast<int>(pozycja)));
  }
}

std::optional<int> ZnajdzZestaw(const TStringList& linie, std::string_view nazwa) {
  for (std::int64_t pozycja = 0; pozycja < linie.Count();
       pozycja = CzytajNaglowek(linie, static_cast<int>(pozycja)).Nastepny) {
    if (linie.Strings(static_cast<int>(pozycja)) == nazwa) {
      return static_cast<int>(pozycja);
    }
  }
  return std::nullopt;
}

std::vector<TOkienko> CzytajOkienka(const TStringList& linie, int pozycja) {
  const TNaglowek naglowek = CzytajNaglowek(linie, pozycja);
  SprawdzCalosc(linie, pozycja, naglowek);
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
    std::int64_t Koniec;
  };
  std::vector<TZakres> doUsuniecia;
  PrzejdzCalosc(linie, [&linie, &nazwa, &doUsuniecia](int pozycja, const TNaglowek& naglowek) {
    if (linie.Strings(pozycja) == nazwa) {
      doUsuniecia.push_back({pozycja, naglowek.Nastepny});
    }
  });
  // The last first, so that the positions of the others stay as the walk found them.
  for (auto zestaw = doUsuniecia.rbegin(); zestaw != doUsuniecia.rend(); ++zestaw) {
    linie.Delete(zestaw->Poczatek, static_cast<int>(zestaw->Koniec - zestaw->Poczatek));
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
  // Only the sets up to the chosen one are walked, so that damage after it cannot keep
  // it from being deleted; the lines after it are written back as they stand.
  std::int64_t naglowek = 0;
  while (naglowek < pozycja && naglowek < linie.Count()) {
    naglowek = CzytajNaglowek(linie, static_cast<int>(naglowek)).Nastepny;
  }
  if (naglowek != pozycja || pozycja >= linie.Count()) {
    throw EStringListError("Pozycja " + IntToStr(pozycja) + " nie jest początkiem zestawu.");
  }
  const TNaglowek zestaw = CzytajNaglowek(linie, pozycja);
  SprawdzCalosc(linie, pozycja, zestaw);
  linie.Delete(pozycja, static_cast<int>(zestaw.Nastepny - pozycja));
}

}  // namespace Konfiguracja
