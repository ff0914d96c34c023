#pragma once

#include "safecall/IShellWindows.h"

// Creates the shell's real ShellWindows object (CoCreateInstance, in the process or in a
// server of its own) in the class library's view. Raises EOleSysError when it cannot be
// created. Kept apart from ComShellWindows.h, which includes the shell's own
// IShellWindows, so that CoShellWindows.cpp sees only the view's.
InterfacePtr<Safecall::IShellWindows> CreateShellWindowsInstance();
