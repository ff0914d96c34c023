#pragma once

#include <string>

#include "WinTypes.h"

// The modules of the running process.

#ifndef _WIN32
// On Linux the process has one module: the executable itself, whose handle is the
// address it is loaded at, as on Windows. On Windows GetModuleHandle is the system's own.

// The handle of the named module: nullptr names this executable, and so does the
// executable's file name or its full path. Any other name gives nullptr with the last
// error set.
HMODULE GetModuleHandle(const char* moduleName);
#endif

// The class library's form of GetModuleFileName: the full path of the module's file;
// nullptr or the executable's handle give the path of the running executable. Raises
// EOSError when the module is unknown or the path cannot be read. On Windows the name is
// a macro for GetModuleFileNameA, so this is an overload of the system's own function,
// declared and called under the same name.
std::string GetModuleFileName(HMODULE module);
