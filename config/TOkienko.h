#pragma once

#include <string>

// One browser window of a saved set or of the found list: the address it shows and its
// rectangle in screen pixels, each number held as decimal text.
struct TOkienko {
  std::string Adres;
  std::string X;
  std::string Y;
  std::string Szer;
  std::string Wys;

  bool operator==(const TOkienko&) const = default;
};
