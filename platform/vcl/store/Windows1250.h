#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text files that older Windows programs wrote in the Polish Windows code page (1250)
// rather than in UTF-8, the ANSI code page of this class library. The load reads such a
// file's lines as code page 1250, so that a later save writes the whole file in UTF-8.

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no sequence cut
// short, no overlong form, no surrogate and nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// The text read as code page 1250, in UTF-8. Each byte is one character; the five bytes
// the code page leaves undefined become the control characters of the same number, as
// Windows reads them, so no byte is lost.
std::string Windows1250ToUtf8(std::string_view text);

// The text with every line that is not well-formed UTF-8 read as code page 1250; the line
// ends (CR, LF) and well-formed lines stay as they are. Lines rather than the whole text,
// since a file that was saved once in each code page holds lines of both.
std::string LinesToUtf8(std::string_view text);
