#pragma once

#include <string>
#include <string_view>

// The controls and the file calls speak UTF-16 (the W functions), the system's text is
// UTF-8: the layer converts itself rather than rely on the ANSI code page, which older
// Windows versions keep at the legacy one whatever the manifest says. Bytes that are not
// UTF-8 become U+FFFD: shown so, and in a path naming no file; the controls keep the
// bytes themselves wherever they are read back.
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);
