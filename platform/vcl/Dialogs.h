#pragma once

// The flags of a message box and the answers it gives, with the class library's values.

#ifdef _WIN32
// On Windows they are the system's own.
#include "WindowsApi.h"
#else

// Buttons.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_OKCANCEL = 0x01;
inline constexpr int MB_YESNOCANCEL = 0x03;
inline constexpr int MB_YESNO = 0x04;

// Icons.
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;

// Answers: the button the user chose. Closing a box without choosing gives the answer of
// its Cancel or No button.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

#endif
