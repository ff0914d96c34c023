#pragma once

#include <objbase.h>

#include <string>

// Whether a call failed because the object's process, or the window behind it, has gone:
// the host ended or was killed (RPC_E_DISCONNECTED, RPC_S_SERVER_UNAVAILABLE and the
// like), the object was taken from the process (CO_E_OBJNOTCONNECTED), or the window
// was destroyed (ERROR_INVALID_WINDOW_HANDLE).
bool IsWindowGone(HRESULT result);

// Raises EOleSysError with the code when a call on a browser window of the collection
// failed, worded as on every platform (WindowFailure.h): the failure (a sentence without
// its full stop, naming the window), then why: "okna już nie ma" for a window that has
// gone, the object's own text where it gives one through IErrorInfo for the interface,
// or else the system's text with the code. Success codes pass.
void CheckWindowCall(HRESULT result, const std::string& failure, ::IUnknown* object,
                     REFIID interfaceId);
