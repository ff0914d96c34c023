#pragma once

#include <string>

#include "WinTypes.h"

// The modules of the running process. This platform has one: the executable itself,
// whose handle is the address it is loaded at, as on Windows.

// The handle of the named module: nullptr names this executable, and so does the
// executable's file name or its full path. Any other name gives nullptr with the last
// error set.
HMODULE GetModuleHandle(const char* moduleName);

// The full path of the module's file: nullptr or the executable's handle give the
// path of the running executable. Raises EOSError when the module is unknown or the
// path cannot be read.
std::string GetModuleFileName(HMODULE module);
