#pragma once

// What the test browser (iexplore.exe) and the test's ShellWindows server share: the window
// class that marks a browser window, its bars, and the messages that reach them from
// another process.

// The window class of every test browser's window.
inline constexpr const wchar_t* kBrowserClass = L"KafranTestBrowser";

// The bars, as the control identifiers of the browser's child windows.
enum BrowserBar : int { kAddressBar = 1, kToolBar = 2, kStatusBar = 3 };

// Asks whether a bar (wParam) is shown: the answer is 1 or 0.
inline constexpr unsigned kGetBarMessage = 0x8000 + 1;  // WM_APP + 1
// Shows (lParam 1) or hides (lParam 0) a bar (wParam).
inline constexpr unsigned kSetBarMessage = 0x8000 + 2;  // WM_APP + 2
