#pragma once

#include <string>

#include "WinTypes.h"

// Sets the last error code together with why the layer's call failed, where the system's
// text for the code would not say it (a browser's refusal, in Polish, without its full
// stop): RaiseLastOSError then gives the reason, as long as the last error code is still
// that code.
void SetLastErrorWithReason(DWORD errorCode, std::string reason);
