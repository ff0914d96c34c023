#pragma once

#ifdef _WIN32

// On Windows the types, constants and calls are the system's own.
#include "WindowsApi.h"

#else

#include <cstdint>

// The Win32 types the system uses. Handles are opaque pointers, as on Windows, so that
// a handle can never be mixed up with a number by accident.
struct HWND__;
using HWND = HWND__*;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

struct HRSRC__;
using HRSRC = HRSRC__*;

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

#endif
