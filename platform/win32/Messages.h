#pragma once

#include "WinTypes.h"

#ifdef _WIN32

// WM_SYSCOMMAND, SC_CLOSE and PostMessageA are the system's own.

#else
#include "BusProtocol.h"

// Window messages the system posts.
inline constexpr UINT WM_SYSCOMMAND = kSysCommandMessage;
// A WM_SYSCOMMAND's wParam: Close from the window's system menu. The four low bits of
// that wParam belong to the system, so a receiver compares wParam & 0xFFF0.
inline constexpr WPARAM SC_CLOSE = kSysCommandClose;

// Posts a message to the process that owns the window and returns without waiting for
// it to be handled. TRUE when the message was queued; FALSE when it could not be sent,
// with the reason for GetLastError. As on Windows, a handle that no window owns (any
// more) is not noticed by the sender.
//
// On this platform the message travels over the session bus, to the window that owns
// kWindowNamePrefix followed by its handle in decimal (BusProtocol.h): the stand-in
// browser's windows, the Chromium bridge's and the hosts'.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
