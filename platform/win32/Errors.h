#pragma once

#include <string>

#include "WinTypes.h"

// The calling thread's last error code, set by the calls of this layer that fail.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// The operating system's own text for an error code.
std::string SysErrorMessage(DWORD errorCode);

// Raises EOSError with the last error code and the system's text for it.
[[noreturn]] void RaiseLastOSError();
