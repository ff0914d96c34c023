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

// Hands every set's name to naNazwe in file order. Each name is handed on before its
// count is read, so a walk that fails on a damaged count has already given that name.
void PodajNazwy(const TStringList& linie, const std::function<void(const std::string&)>& naNazwe);

// The position of the first set with this name, or none.
std::optional<int> ZnajdzZestaw(const TStringList& linie, std::string_view nazwa);

// The windows of the set whose name is at the position.
std::vector<TOkienko> CzytajOkienka(const TStringList& linie, int pozycja);

// Removes every set of this name and appends the new set last. Raises before changing
// anything when the lines are damaged, and EFCreateError when a value holds a line break
// or a NUL, which the file cannot keep.
void ZapiszZestaw(TStringList& linie, const std::string& nazwa,
                  const std::vector<TOkienko>& okienka);

// Removes the set whose name is at the position. Only the sets before it are walked, so
// damage after it does not stand in the way.
void UsunZestaw(TStringList& linie, int pozycja);

}  // namespace Konfiguracja
