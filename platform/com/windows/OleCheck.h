#pragma once

#include "WinTypes.h"

// Turns a failing HRESULT into EOleSysError, as a safecall method of the class library
// does: a Polish sentence with the code in hexadecimal and the system's text for it.
// Success codes (S_OK, S_FALSE, ...) pass.
void OleCheck(HRESULT result);
