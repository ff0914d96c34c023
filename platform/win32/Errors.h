#pragma once

#include <string>

#include "WinTypes.h"

#ifndef _WIN32
// The calling thread's last error code, set by the calls of this layer that fail. On
// Windows these are the system's own.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// Sets the last error code together with what the failed call was about (a sentence
// without its full stop, such as which program could not be started), so that
// RaiseLastOSError can name it. SetLastError forgets the subject. Windows's own calls
// give no subject.
void SetLastErrorWithSubject(DWORD errorCode, std::string subject);
#endif

// The system's text for an error code, in Polish.
std::string SysErrorMessage(DWORD errorCode);

// Raises EOSError with the last error code and the system's text for it, after the
// subject of the failed call when it gave one.
[[noreturn]] void RaiseLastOSError();
