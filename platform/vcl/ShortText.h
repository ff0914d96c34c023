#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest text, in bytes, that a list or a chooser shows of a value. Past a few
// thousand characters the toolkits lay a line out for seconds, and nobody reads that far
// along one line.
constexpr std::size_t kLongestShownText = 4000;

// The text shown in place of a value: the value itself when it has at most longest bytes;
// otherwise its first bytes, cut before a character (the text is UTF-8), and "…". Only
// for showing: the value itself stays whole wherever it is kept, saved or read back.
std::string ShortText(std::string_view text, std::size_t longest = kLongestShownText);
