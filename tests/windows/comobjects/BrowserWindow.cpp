/*
 * Answers browser automation calls by acting on a real window, which may belong to another
 * process. The address and the rectangle are read through the window manager, while address
 * changes and the bars travel as messages with a five-second limit. Nothing is cached besides the
 * handle, so the getters show the window's present state, and a window that has closed turns into
 * the error from Gone, except in get_HWND.
 */
#include "BrowserWindow.h"

#include <string>

#include "TestBrowser.h"

namespace {
// A window that went away between the listing and the call.
HRESULT Gone() {
  return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
}
}  // namespace

// The five interfaces form one line of inheritance, so a single pointer serves for them all; the
// caller owns the reference added here.
HRESULT BrowserWindow::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
      IsEqualIID(id, IID_IWebBrowser) || IsEqualIID(id, IID_IWebBrowserApp) ||
      IsEqualIID(id, IID_IWebBrowser2)) {
    *object = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG BrowserWindow::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG BrowserWindow::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT BrowserWindow::get_LocationURL(BSTR* url) {
  // An empty caption and a closed window both give length 0, so the window is checked first.
  if (!IsWindow(window_)) {
    return Gone();
  }
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
  *url = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *url == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT BrowserWindow::ReadBox(Box& box) const {
  RECT bounds{};
  if (!GetWindowRect(window_, &bounds)) {
    return Gone();
  }
  // Right and bottom are edges, not sizes: left 100 and right 740 make a width of 640.
  box = {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
  return S_OK;
}

HRESULT BrowserWindow::ReadSide(LONG Box::*side, LONG* value) const {
  Box box{};
  // When the read fails the box stays all zero, so value gets 0 beside the error.
  const HRESULT result = ReadBox(box);
  *value = box.*side;
  return result;
}

HRESULT BrowserWindow::WriteSide(LONG Box::*side, LONG value) {
  Box box{};
  const HRESULT result = ReadBox(box);
  if (FAILED(result)) {
    return result;
  }
  // The other three sides go back as read: with 10, 20, 640, 480, a new width of 800 sets 10, 20,
  // 800, 480.
  box.*side = value;
  return SetWindowPos(window_, nullptr, box.left, box.top, box.width, box.height,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER)
             ? S_OK
             : Gone();
}

HRESULT BrowserWindow::get_Left(LONG* value) {
  return ReadSide(&Box::left, value);
}

HRESULT BrowserWindow::put_Left(LONG value) {
  return WriteSide(&Box::left, value);
}

HRESULT BrowserWindow::get_Top(LONG* value) {
  return ReadSide(&Box::top, value);
}

HRESULT BrowserWindow::put_Top(LONG value) {
  return WriteSide(&Box::top, value);
}

HRESULT BrowserWindow::get_Width(LONG* value) {
  return ReadSide(&Box::width, value);
}

HRESULT BrowserWindow::put_Width(LONG value) {
  return WriteSide(&Box::width, value);
}

HRESULT BrowserWindow::get_Height(LONG* value) {
  return ReadSide(&Box::height, value);
}

HRESULT BrowserWindow::put_Height(LONG value) {
  return WriteSide(&Box::height, value);
}

HRESULT BrowserWindow::get_HWND(SHANDLE_PTR* handle) {
  // The handle stays the window's name after the window closed, as the shell's does.
  *handle = reinterpret_cast<SHANDLE_PTR>(window_);
  return S_OK;
}

HRESULT BrowserWindow::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (url == nullptr || V_VT(url) != VT_BSTR) {
    return E_INVALIDARG;
  }
  DWORD_PTR ignored = 0;
  // The system carries WM_SETTEXT's string over to the other process, so the pointer may be sent
  // as it is. A result of 0 covers a timeout too, so a hung window is reported like a closed one.
  return SendMessageTimeoutW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(V_BSTR(url)),
                             SMTO_ABORTIFHUNG, 5000, &ignored)
             ? S_OK
             : Gone();
}

HRESULT BrowserWindow::Bar(int bar, VARIANT_BOOL* value) const {
  DWORD_PTR shown = 0;
  if (!SendMessageTimeoutW(window_, kGetBarMessage, static_cast<WPARAM>(bar), 0, SMTO_ABORTIFHUNG,
                           5000, &shown)) {
    return Gone();
  }
  *value = shown != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT BrowserWindow::SetBar(int bar, bool shown) {
  DWORD_PTR ignored = 0;
  // Success is the return value of the send, not the window's answer, which the test browser gives
  // as 0 even when the bar was changed.
  return SendMessageTimeoutW(window_, kSetBarMessage, static_cast<WPARAM>(bar), shown ? 1 : 0,
                             SMTO_ABORTIFHUNG, 5000, &ignored)
             ? S_OK
             : Gone();
}

HRESULT BrowserWindow::get_AddressBar(VARIANT_BOOL* value) {
  return Bar(kAddressBar, value);
}

HRESULT BrowserWindow::put_AddressBar(VARIANT_BOOL value) {
  return SetBar(kAddressBar, value != VARIANT_FALSE);
}

HRESULT BrowserWindow::get_StatusBar(VARIANT_BOOL* value) {
  return Bar(kStatusBar, value);
}

HRESULT BrowserWindow::put_StatusBar(VARIANT_BOOL value) {
  return SetBar(kStatusBar, value != VARIANT_FALSE);
}

HRESULT BrowserWindow::get_ToolBar(int* value) {
  // IWebBrowser2 gives this bar as an int, so VARIANT_TRUE, which is -1, becomes 1; a failed call
  // leaves 0.
  VARIANT_BOOL shown = VARIANT_FALSE;
  const HRESULT result = Bar(kToolBar, &shown);
  *value = shown != VARIANT_FALSE ? 1 : 0;
  return result;
}

HRESULT BrowserWindow::put_ToolBar(int value) {
  return SetBar(kToolBar, value != 0);
}
