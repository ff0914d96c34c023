#pragma once

#include <string_view>

// Translatable texts of the version stamp.

// The default format of a version: four numbers a.b.c.d.
inline constexpr std::string_view kFormatWersji = "%d.%d.%d.%d";
