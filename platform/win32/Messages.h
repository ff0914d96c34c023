#pragma once

#include "WinTypes.h"

#ifdef _WIN32

// WM_SYSCOMMAND, SC_CLOSE and PostMessageA are the system's own.

#else
// Window messages the system posts.
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
// A WM_SYSCOMMAND's wParam: Close from the window's system menu. The four low bits of
// that wParam belong to the system, so a receiver compares wParam & 0xFFF0.
inline constexpr WPARAM SC_CLOSE = 0xF060;

// Posts a message to the process that owns the window and returns without waiting for
// it to be handled. TRUE when the message was queued; FALSE when it could not be sent,
// with the reason for GetLastError. As on Windows, a handle that no window owns (any
// more) is not noticed by the sender.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How a posted message travels on this platform: the window that takes messages owns
// the session-bus name kWindowNamePrefix followed by its handle in decimal, and exports
// at kWindowObjectPath the interface kWindowInterface with the method
// PostMessage(u message, t wParam, x lParam), called without a reply. The windows that
// take messages here are the stand-in browser's, which offer this interface on their one
// object beside the browser's own.
inline constexpr char kWindowNamePrefix[] = "pl.kafran.Window.handle";
inline constexpr char kWindowObjectPath[] = "/pl/kafran/InternetExplorer";
inline constexpr char kWindowInterface[] = "pl.kafran.Window";
inline constexpr char kWindowPostMessageMethod[] = "PostMessage";

#endif
