#pragma once

#include <string>
#include <string_view>

// The ANSI code page is UTF-8: on Linux always, on Windows through the program's manifest
// (activeCodePage), so nothing is lost either way. The conversion is the same code on both,
// so that both treat malformed text alike. Bytes that are not valid UTF-8 and lone surrogates
// become U+FFFD.
std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
