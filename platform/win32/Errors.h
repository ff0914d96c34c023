#pragma once

#include <string>

#include "WinTypes.h"

// The calling thread's last error code, set by the calls of this layer that fail.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// Sets the last error code together with what the failed call was about (a sentence
// without its full stop, such as which program could not be started), so that
// RaiseLastOSError can name it. SetLastError forgets the subject.
void SetLastErrorWithSubject(DWORD errorCode, std::string subject);

// The system's text for an error code, in Polish.
std::string SysErrorMessage(DWORD errorCode);

// Raises EOSError with the last error code and the system's text for it, after the
// subject of the failed call when it gave one.
[[noreturn]] void RaiseLastOSError();
