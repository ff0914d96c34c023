#pragma once

// The Windows headers as every file of the program takes them, so that each sees the same
// names. Only for Windows builds.
#ifndef _WIN32
#error "WindowsApi.h belongs to the Windows build."
#endif

// The system's text is ANSI, so the generic names (MessageBox, GetModuleFileName, ...)
// must stand for the A functions in every file, the declaring one and the calling ones
// alike.
#ifdef UNICODE
#error "Kafran calls the ANSI functions: build without UNICODE."
#endif
#ifndef WIN32_LEAN_AND_MEAN
// Keeps OLE's and the shell's own interfaces out of the system's code, where the class
// library's view of them (platform/com) goes by the same names.
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
// std::min and std::max, not the macros.
#define NOMINMAX
#endif
#include <windows.h>
