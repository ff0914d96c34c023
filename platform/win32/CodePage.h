#pragma once

#include <string>
#include <string_view>

// The ANSI code page here is UTF-8, as on a Windows machine set to use UTF-8 for it, so
// nothing is lost either way. Bytes that are not valid UTF-8 and lone surrogates become
// U+FFFD.
std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
