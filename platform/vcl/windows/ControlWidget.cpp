#include "ControlWidget.h"

#include <exception>

#include "CursorOverride.h"

const wchar_t* const ControlWidget::kContainerClass = L"KafranControl";

namespace {

// The window property that leads from a window to its widget; a property rather than
// GWLP_USERDATA, which a control's own code may use.
const wchar_t* const kWidgetProperty = L"KafranControlWidget";

LRESULT CALLBACK ContainerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlWidget* widget = ControlWidget::Of(window);
  switch (message) {
    case WM_COMMAND:
      // Menus and accelerators send no window; the layer has neither.
      if (ControlWidget* child = ControlWidget::Of(reinterpret_cast<HWND>(lParam));
          child != nullptr && child->command) {
        child->command(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      if (ControlWidget* child = ControlWidget::Of(header.hwndFrom);
          child != nullptr && child->notify) {
        return child->notify(header);
      }
      break;
    }
    case WM_SIZE:
      if (widget != nullptr && widget->resized) {
        widget->resized();
      }
      return 0;
    case WM_CLOSE:
      if (widget != nullptr && widget->close) {
        widget->close();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (widget != nullptr) {
        // The focus goes back where it was when the window was last active, as dialogs do.
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus != nullptr && IsChild(window, focus)) {
            widget->lastFocus = focus;
          }
          return 0;
        }
        if (widget->lastFocus != nullptr && IsChild(window, widget->lastFocus) &&
            IsWindowVisible(widget->lastFocus)) {
          SetFocus(widget->lastFocus);
          return 0;
        }
        if (widget->activated) {
          widget->activated();
          return 0;
        }
      }
      break;
    case WM_DPICHANGED:
      if (widget != nullptr && widget->dpiChanged) {
        widget->dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (HCURSOR cursor = CursorOverride::Current()) {
        SetCursor(cursor);
        return TRUE;
      }
      break;
    case WM_PAINT:
      if (widget != nullptr && widget->paint) {
        PAINTSTRUCT paint{};
        HDC context = BeginPaint(window, &paint);
        RECT area{};
        GetClientRect(window, &area);
        widget->paint(context, area);
        EndPaint(window, &paint);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE Instance() {
  return GetModuleHandleW(nullptr);
}

void RegisterContainerClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ContainerProcedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The program's icon (identifier 1, which every program of the build carries), for the
    // window's corner, the taskbar and Alt+Tab; the system picks the size each needs.
    windowClass.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = ControlWidget::kContainerClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  static_cast<void>(registered);
}

// The hidden window that holds the controls not yet put into a parent; it lives as long as
// the program.
HWND ParkingWindow() {
  static HWND parking = [] {
    RegisterContainerClass();
    return CreateWindowExW(0, ControlWidget::kContainerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, Instance(), nullptr);
  }();
  return parking;
}

HWND MakeWindow(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, HWND parent) {
  RegisterContainerClass();
  HWND window = CreateWindowExW(extendedStyle, windowClass, L"", style, 0, 0, 0, 0, parent, nullptr,
                                Instance(), nullptr);
  if (window == nullptr) {
    // Only a system out of window handles or memory gets here; nothing can be shown then.
    std::terminate();
  }
  return window;
}

}  // namespace

ControlWidget::ControlWidget(const wchar_t* windowClass, DWORD style, DWORD extendedStyle)
    : handle(MakeWindow(windowClass, (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_VISIBLE,
                        extendedStyle, ParkingWindow())) {
  SetPropW(handle, kWidgetProperty, this);
}

ControlWidget::ControlWidget(DWORD style)
    : handle(MakeWindow(kContainerClass, style & ~WS_VISIBLE, 0, nullptr)) {
  SetPropW(handle, kWidgetProperty, this);
}

ControlWidget::~ControlWidget() {
  RemovePropW(handle, kWidgetProperty);
  DestroyWindow(handle);
  if (ownedFont != nullptr) {
    DeleteObject(ownedFont);
  }
}

ControlWidget* ControlWidget::Of(HWND window) {
  return window == nullptr ? nullptr
                           : static_cast<ControlWidget*>(GetPropW(window, kWidgetProperty));
}

void ControlWidget::Park() {
  SetParent(handle, ParkingWindow());
}

void ControlWidget::Recreate(const wchar_t* windowClass, DWORD style, DWORD extendedStyle) {
  HWND old = handle;
  const bool visible = (GetWindowLongPtrW(old, GWL_STYLE) & WS_VISIBLE) != 0;
  handle = MakeWindow(windowClass, (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_VISIBLE,
                      extendedStyle, GetParent(old));
  SetPropW(handle, kWidgetProperty, this);
  // In the old window's place among its siblings.
  SetWindowPos(handle, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RemovePropW(old, kWidgetProperty);
  DestroyWindow(old);
  if (font != nullptr) {
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (place) {
    place(placed);
  } else {
    MoveWindow(handle, placed.Left, placed.Top, placed.Width(), placed.Height(), FALSE);
  }
  if (visible) {
    ShowWindow(handle, SW_SHOWNA);
  }
}

void ControlWidget::ApplyFont(HFONT newFont) {
  font = newFont;
  SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (fontChanged) {
    fontChanged();
  }
}

bool HandleDialogKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || message.hwnd == nullptr) {
    return false;
  }
  // Ctrl+Tab belongs to the control (a page control turns its pages with it).
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    return false;
  }
  ControlWidget* form = ControlWidget::Of(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr || !form->tab) {
    return false;
  }
  form->tab((GetKeyState(VK_SHIFT) & 0x8000) != 0);
  return true;
}
