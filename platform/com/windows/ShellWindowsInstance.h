#pragma once

#include "safecall/IShellWindows.h"

// The collection of browser windows on Windows (ComShellWindows.h) in the class library's
// view; the shell's own object is asked for at the first Count. Kept apart from
// ComShellWindows.h, which includes the shell's own IShellWindows, so that
// CoShellWindows.cpp sees only the view's.
InterfacePtr<Safecall::IShellWindows> CreateShellWindowsInstance();
