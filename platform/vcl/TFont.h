#pragma once

#include <string>

// A typeface and its height: the characters' em height in pixels.
struct TFont {
  std::string Name;
  int Height = 0;
};
