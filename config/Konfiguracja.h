#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TOkienko.h"

class TStringList;

// The saved sets, held as the configuration file's lines. Each set is its name, its
// number of windows N, then five lines per window (address, x, y, width, height); sets
// follow one another with nothing between them. Names are compared exactly.
namespace Konfiguracja {

// The configuration file: the executable's path with its extension replaced by ".txt".
std::string NazwaPliku();

// Replaces the lines with the file's when the file exists; a missing file leaves them.
void Wczytaj(TStringList& linie, const std::string& plik);

// Hands every set's name to naNazwe in file order. Each name is handed on before its
// count is read, so a walk that fails on a damaged count has already given that name.
void PodajNazwy(const TStringList& linie, const std::function<void(const std::string&)>& naNazwe);

// The position of the first set with this name, or none.
std::optional<int> ZnajdzZestaw(const TStringList& linie, std::string_view nazwa);

// The windows of the set whose name is at the position.
std::vector<TOkienko> CzytajOkienka(const TStringList& linie, int pozycja);

// Removes every set of this name and appends the new set last. Raises before changing
// anything when the lines are damaged.
void ZapiszZestaw(TStringList& linie, const std::string& nazwa,
                  const std::vector<TOkienko>& okienka);

// Removes the set whose name is at the position.
void UsunZestaw(TStringList& linie, int pozycja);

// Replaces the file's content with the lines, at once.
void Zapisz(const TStringList& linie, const std::string& plik);

}  // namespace Konfiguracja
