#pragma once

#include "WindowsApi.h"

// The cursor shown over every window of the program, over any cursor shown that way
// already. The layer's windows answer WM_SETCURSOR with it, and the common controls ask
// their parents first.
namespace CursorOverride {

// Shows the system's cursor of the name (IDC_WAIT, IDC_ARROW, ...) from now on.
void Push(LPCSTR cursor);

// Brings back the cursor pushed before the last one; with none left, the windows choose
// their own again.
void Pop();

// The cursor shown now, or none when no override is.
HCURSOR Current();

}  // namespace CursorOverride
