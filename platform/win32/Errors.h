#pragma once

#include <string>

#include "WinTypes.h"

#ifndef _WIN32
// The calling thread's last error code, set by the calls of this layer that fail. On
// Windows these are the system's own.
DWORD GetLastError();
void SetLastError(DWORD errorCode);
#endif

// The operating system's own text for an error code.
std::string SysErrorMessage(DWORD errorCode);

// Raises EOSError with the last error code and the system's text for it.
[[noreturn]] void RaiseLastOSError();
