#pragma once

#include <functional>
#include <string>

#include "TRect.h"
#include "WindowsApi.h"

// The window behind a control on Windows. Only the layer's own sources include this
// header (and tests that act as the user through window messages); the controls' public
// headers name it only.
//
// Every control's window is made hidden inside one hidden parking window, since a child
// window needs a parent from the start, and moves into its parent's window when the
// control is put there. The layer's own windows (forms, panels, pages, group boxes and
// the parking window) share one window class, whose procedure hands each notification of
// a child (WM_COMMAND, WM_NOTIFY) to that child's hooks below; the common controls tell
// the parent they were made in, so the parking window passes them on alike.
struct ControlWidget {
  // The layer's own window class, with the dialog colour for its background.
  static const wchar_t* const kContainerClass;

  // Makes a hidden child window of the class in the parking window.
  ControlWidget(const wchar_t* windowClass, DWORD style, DWORD extendedStyle = 0);
  // Makes a hidden top-level window of the layer's own class.
  explicit ControlWidget(DWORD style);

  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  // Destroys the window and the font it owns.
  ~ControlWidget();

  // The widget of a window the layer made, or none.
  static ControlWidget* Of(HWND window);

  // Moves a child window back into the parking window.
  void Park();

  // Replaces the window by a new one of the class and styles, at the same place, in the
  // same parent, with the same font, shown or hidden as the old one was.
  void Recreate(const wchar_t* windowClass, DWORD style, DWORD extendedStyle = 0);

  // Gives the window the font; the controls inside take it from their parent's widget when
  // they are put in.
  void ApplyFont(HFONT newFont);

  HWND handle = nullptr;
  // The font the window shows, owned by the form that set it.
  HFONT font = nullptr;
  HFONT ownedFont = nullptr;
  // The bounds last given to the window, relative to its parent.
  TRect placed;
  // The focus inside a top-level window, kept while another window is active.
  HWND lastFocus = nullptr;
  // The DPI a top-level window's layout (bounds, font, list columns) is scaled for: 0 until
  // the window is first shown, while the layout is still the design's, made for 96.
  int dpi = 0;

  // The hooks the control sets; the control empties them before it goes.
  // WM_SIZE of the layer's own windows.
  std::function<void()> resized;
  // A WM_COMMAND notification (BN_CLICKED, CBN_SELCHANGE, ...) this child sent.
  std::function<void(WORD code)> command;
  // A WM_NOTIFY this child sent; returns what the parent answers.
  std::function<LRESULT(NMHDR& header)> notify;
  // WM_CLOSE of a top-level window: what happens instead of its destruction.
  std::function<void()> close;
  // A top-level window became active with no focus kept inside it.
  std::function<void()> activated;
  // The client area for aligned controls, where it is less than the window's client area.
  std::function<TRect()> clientArea;
  // Moves and sizes the window, where that is more than MoveWindow.
  std::function<void(const TRect& bounds)> place;
  // Paints the layer's own window (a panel's bevel, a group box's frame).
  std::function<void(HDC context, const RECT& area)> paint;
  // The font changed (the window's own sizes may follow it).
  std::function<void()> fontChanged;
  // Tab (forwards) or Shift+Tab (backwards) pressed inside a top-level window.
  std::function<void(bool backwards)> tab;
  // A top-level window's DPI changed (it moved to another monitor, or the user changed the
  // scale): the new DPI and the outer bounds the system suggests for it.
  std::function<void(int dpi, const RECT& suggested)> dpiChanged;
};

// A key the program handles itself before the window under the focus sees it: Tab and
// Shift+Tab move the focus through the form's controls in their tab order. Returns whether
// the message was handled; every message loop of the program asks this first.
bool HandleDialogKey(const MSG& message);
