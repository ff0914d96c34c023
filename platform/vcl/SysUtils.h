#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Conversions and checked arithmetic of the class library.

// Reads a 32-bit signed decimal integer: an optional minus sign and at least one digit,
// nothing else (no blanks, no plus sign, no other base). Leading zeros are read as the
// same value ("007" is 7, "-0" is 0). Raises EConvertError naming the text for anything
// else, empty text and a value outside 32 bits included.
int StrToInt(std::string_view text);

// Decimal text of a value, with a minus sign when negative.
std::string IntToStr(std::int64_t value);

// Formats integers: the format's text is copied and each conversion %d (with the flags
// -, +, blank, 0 and a width) takes the next argument; %% gives a percent sign. Raises
// EConvertError when a conversion is of another kind, when arguments run out or when
// some are left over. The format is never handed to printf.
std::string Format(std::string_view format, std::initializer_list<std::int64_t> arguments);

// Sum and product that raise EIntOverflow instead of wrapping.
int CheckedAdd(int left, int right);
int CheckedMultiply(int left, int right);

// Narrows a value to 32 bits, raising ERangeError when it does not fit.
int CheckedNarrow(std::int64_t value);

// The path with its extension (from the last dot of the last path element, elements
// being separated by '/') replaced, or the extension appended when the element has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The text in Polish quotation marks („text”), as the layer's messages name what they
// are about.
std::string Quoted(std::string_view text);

// Raises EStringListError naming what the index counts ("listy", "wiersza", ...) and the
// index: "Indeks listy poza zakresem (5).".
[[noreturn]] void RaiseIndexError(std::string_view what, std::int64_t index);

// Whether something other than a folder exists at the path (symbolic links followed; a
// link to nothing is no file). A path that cannot be looked into (a folder on the way that
// may not be entered, a loop of links) counts as a file, since one may be there. This and
// DirectoryExists are defined with the platform's file access.
bool FileExists(const std::string& path);

// Whether a folder exists at the path (symbolic links followed).
bool DirectoryExists(const std::string& path);
