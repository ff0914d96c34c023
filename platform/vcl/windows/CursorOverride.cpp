#include "CursorOverride.h"

#include <vector>

namespace {
// The overrides alive, the newest last; the program's windows live on one thread.
std::vector<HCURSOR>& Overrides() {
  static std::vector<HCURSOR> overrides;
  return overrides;
}
}  // namespace

namespace CursorOverride {

void Push(LPCSTR cursor) {
  Overrides().push_back(LoadCursorA(nullptr, cursor));
  SetCursor(Overrides().back());
}

void Pop() {
  Overrides().pop_back();
  if (!Overrides().empty()) {
    SetCursor(Overrides().back());
    return;
  }
  // The window under the mouse chooses its cursor again, as it does when the mouse moves;
  // the arrow stands where that is no window of the program's.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  POINT point{};
  GetCursorPos(&point);
  HWND window = WindowFromPoint(point);
  if (window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
  }
}

HCURSOR Current() {
  return Overrides().empty() ? nullptr : Overrides().back();
}

}  // namespace CursorOverride
