#pragma once

#include "WindowsApi.h"

// Shows a cursor over every window of the program while it lives, over any cursor shown
// that way already; the one before it comes back when it goes. The layer's windows answer
// WM_SETCURSOR with it, and the common controls ask their parents first.
class CursorOverride {
 public:
  explicit CursorOverride(LPCSTR cursor);
  ~CursorOverride();

  CursorOverride(const CursorOverride&) = delete;
  CursorOverride& operator=(const CursorOverride&) = delete;

  // The cursor shown now, or none when no override is.
  static HCURSOR Current();
};
