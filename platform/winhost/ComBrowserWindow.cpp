/*
 * Answers another process's IWebBrowser2 calls for one browser window by turning them into
 * commands for the browser. Address, frame and navigation calls pass an operation to the host,
 * which runs it on the loop's thread while the calling RPC thread waits for a Result; the window
 * handle and the bars are answered on the spot. Results then go through Answer, which leaves the
 * failure sentence in the calling thread's error object and returns the code. Late-bound calls
 * reach the same methods through the registered type information, which all objects share.
 */
#include "ComBrowserWindow.h"

#include <oleauto.h>

#include "BrowserAddresses.h"
#include "WideText.h"

namespace {

// Internet Explorer's type library (SHDocVw, in ieframe.dll), version 1.1, registered on
// every Windows and in Wine.
constexpr GUID kShDocVwLibrary = {
    0xEAB22AC0, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

// Loaded once, on the first call, and kept for the life of the process, so callers borrow the
// pointer and must not release it. A failed load is remembered as null too and is not tried again,
// which is why the IDispatch methods below test for null.
ITypeInfo* BrowserTypeInfo() {
  static ITypeInfo* const info = [] {
    ITypeLib* library = nullptr;
    ITypeInfo* found = nullptr;
    if (SUCCEEDED(LoadRegTypeLib(kShDocVwLibrary, 1, 1, LOCALE_NEUTRAL, &library))) {
      library->GetTypeInfoOfGuid(IID_IWebBrowser2, &found);
      library->Release();
    }
    return found;
  }();
  return info;
}

// The bars as Firefox and Chromium show them: an address bar and a tool bar (one in
// both), no status bar and no menu bar.
constexpr bool kAddressBarShown = true;
// A write must match these constants to succeed: put_StatusBar(VARIANT_FALSE) returns S_OK,
// put_StatusBar(VARIANT_TRUE) returns E_NOTIMPL.
constexpr bool kStatusBarShown = false;
constexpr bool kToolBarShown = true;
constexpr bool kMenuBarShown = false;

}  // namespace

// The count starts at 1, so the creator owns the first reference and must release it. The host is
// held by reference and has to outlive the calls made through this object.
ComBrowserWindow::ComBrowserWindow(RotBrowserHost& host, int windowId, HWND handle)
    : host_(host), windowId_(windowId), handle_(handle) {}

// Both bases derive from IUnknown, so the casts pick one explicitly. IUnknown must give the same
// pointer on every query, because COM compares that pointer to tell objects apart.
HRESULT ComBrowserWindow::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
      IsEqualIID(id, IID_IWebBrowser) || IsEqualIID(id, IID_IWebBrowserApp) ||
      IsEqualIID(id, IID_IWebBrowser2)) {
    *object = static_cast<IWebBrowser2*>(this);
  } else if (IsEqualIID(id, IID_ISupportErrorInfo)) {
    *object = static_cast<ISupportErrorInfo*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG ComBrowserWindow::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

// The new count is kept in a local because the members are gone once the object has deleted
// itself.
ULONG ComBrowserWindow::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT ComBrowserWindow::InterfaceSupportsErrorInfo(REFIID id) {
  return IsEqualIID(id, IID_IWebBrowser2) || IsEqualIID(id, IID_IWebBrowserApp) ||
                 IsEqualIID(id, IID_IWebBrowser)
             ? S_OK
             : S_FALSE;
}

HRESULT ComBrowserWindow::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = BrowserTypeInfo() != nullptr ? 1 : 0;
  return S_OK;
}

// The caller gets a reference of its own; without the AddRef its Release would use up the shared
// one. With no type information, index 0 is refused like any other.
HRESULT ComBrowserWindow::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) {
    return E_POINTER;
  }
  *info = index == 0 ? BrowserTypeInfo() : nullptr;
  if (*info == nullptr) {
    return DISP_E_BADINDEX;
  }
  (*info)->AddRef();
  return S_OK;
}

HRESULT ComBrowserWindow::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  ITypeInfo* info = BrowserTypeInfo();
  return info != nullptr ? DispGetIDsOfNames(info, names, count, ids) : E_NOTIMPL;
}

HRESULT ComBrowserWindow::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                 VARIANT* result, EXCEPINFO* exception, UINT* wrongArgument) {
  ITypeInfo* info = BrowserTypeInfo();
  if (info == nullptr) {
    return E_NOTIMPL;
  }
  // DispInvoke takes an untyped pointer and calls through its vtable, so it must be given exactly
  // the interface that the type information describes.
  return DispInvoke(static_cast<IWebBrowser2*>(this), info, member, flags, parameters, result,
                    exception, wrongArgument);
}

// The error object belongs to the thread, and RPC threads serve many calls, so a success clears
// it; otherwise a caller could read the sentence of an earlier failure. If no error object can be
// created, the code still goes back, without text.
HRESULT ComBrowserWindow::Answer(const RotBrowserHost::Result& result) {
  ICreateErrorInfo* creating = nullptr;
  if (SUCCEEDED(result.code) || FAILED(CreateErrorInfo(&creating))) {
    SetErrorInfo(0, nullptr);
    return result.code;
  }
  const std::wstring text = WideFromUtf8(result.text);
  creating->SetGUID(IID_IWebBrowser2);
  creating->SetSource(const_cast<LPOLESTR>(L"kafran-host"));
  creating->SetDescription(const_cast<LPOLESTR>(text.c_str()));
  IErrorInfo* error = nullptr;
  if (SUCCEEDED(creating->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
    SetErrorInfo(0, error);
    // SetErrorInfo holds its own reference, so both local ones are released here.
    error->Release();
  }
  creating->Release();
  return result.code;
}

// Leaves the caller's out parameters untouched; only the code and the sentence come back.
HRESULT ComBrowserWindow::Unknown() {
  return Answer(RotBrowserHost::Failure(E_NOTIMPL, "Okno nie zna tego wywołania."));
}

HRESULT ComBrowserWindow::get_LocationURL(BSTR* url) {
  if (url == nullptr) {
    return E_POINTER;
  }
  const RotBrowserHost::Result result =
      host_.Call(windowId_, [](WindowCommands& window, const RotBrowserHost::Finish& finish) {
        // The answer may come after this lambda has returned, so finish is captured by copy, and
        // the address travels back inside the Result.
        window.ReadAddress(
            [finish](const WindowCommands::Outcome& outcome, const std::string& address) {
              RotBrowserHost::Result read = RotBrowserHost::ResultOf(outcome);
              read.address = address;
              finish(std::move(read));
            });
      });
  *url = nullptr;
  if (SUCCEEDED(result.code)) {
    const std::wstring address = WideFromUtf8(result.address);
    *url = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    // An empty address still gives a non-null, zero-length string, so null here means that memory
    // ran out. The caller frees the string.
    if (*url == nullptr) {
      return E_OUTOFMEMORY;
    }
  }
  return Answer(result);
}

// Reads the whole frame and picks one member of it: for a frame with left 10, top 20, width 800
// and height 600, &Rectangle::width yields 800. Reading all four sides therefore takes four trips
// to the browser, and the window may move between them. A failure stores 0.
HRESULT ComBrowserWindow::ReadSide(int WindowCommands::Rectangle::*side, LONG* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  const RotBrowserHost::Result result =
      host_.Call(windowId_, [](WindowCommands& window, const RotBrowserHost::Finish& finish) {
        window.ReadFrame([finish](const WindowCommands::Outcome& outcome,
                                  const WindowCommands::Rectangle& frame) {
          RotBrowserHost::Result read = RotBrowserHost::ResultOf(outcome);
          read.frame = frame;
          finish(std::move(read));
        });
      });
  *value = SUCCEEDED(result.code) ? result.frame.*side : 0;
  return Answer(result);
}

// Sends one side only. Side and value are captured by copy because the operation runs on another
// thread, where the wait for it is bounded.
HRESULT ComBrowserWindow::WriteSide(WindowCommands::Side side, LONG value) {
  return Answer(host_.Call(
      windowId_, [side, value](WindowCommands& window, const RotBrowserHost::Finish& finish) {
        window.WriteSide(side, static_cast<int>(value),
                         [finish](const WindowCommands::Outcome& outcome) {
                           finish(RotBrowserHost::ResultOf(outcome));
                         });
      }));
}

HRESULT ComBrowserWindow::get_Left(LONG* value) {
  return ReadSide(&WindowCommands::Rectangle::left, value);
}

HRESULT ComBrowserWindow::put_Left(LONG value) {
  return WriteSide(WindowCommands::Side::Left, value);
}

HRESULT ComBrowserWindow::get_Top(LONG* value) {
  return ReadSide(&WindowCommands::Rectangle::top, value);
}

HRESULT ComBrowserWindow::put_Top(LONG value) {
  return WriteSide(WindowCommands::Side::Top, value);
}

HRESULT ComBrowserWindow::get_Width(LONG* value) {
  return ReadSide(&WindowCommands::Rectangle::width, value);
}

HRESULT ComBrowserWindow::put_Width(LONG value) {
  return WriteSide(WindowCommands::Side::Width, value);
}

HRESULT ComBrowserWindow::get_Height(LONG* value) {
  return ReadSide(&WindowCommands::Rectangle::height, value);
}

HRESULT ComBrowserWindow::put_Height(LONG value) {
  return WriteSide(WindowCommands::Side::Height, value);
}

// Answered without asking the browser, so it works even when the browser is slow to reply.
HRESULT ComBrowserWindow::get_HWND(SHANDLE_PTR* handle) {
  if (handle == nullptr) {
    return E_POINTER;
  }
  // The handle stays the window's name after the window closed, as the shell's does.
  *handle = reinterpret_cast<SHANDLE_PTR>(handle_);
  return Answer({});
}

// Only a plain VT_BSTR is accepted; a by-reference string is refused like any other type. The four
// remaining arguments are ignored. A null string counts as empty, since SysStringLen gives 0 for
// it.
HRESULT ComBrowserWindow::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (url == nullptr || V_VT(url) != VT_BSTR) {
    return Answer(RotBrowserHost::Failure(E_INVALIDARG, "Adres musi być tekstem."));
  }
  // The addresses a window may not be sent to are refused here, before the browser sees
  // them, by the rules the Linux hosts and the bridge follow.
  const std::u16string_view wide(reinterpret_cast<const char16_t*>(V_BSTR(url)),
                                 SysStringLen(V_BSTR(url)));
  if (const std::optional<std::u16string> why = WhyRefused(wide)) {
    return Answer(RotBrowserHost::Failure(
        E_INVALIDARG, Utf8FromWide(reinterpret_cast<const wchar_t*>(why->data()), why->size())));
  }
  // The length comes from the BSTR rather than from a terminator, so the text sent is the same
  // text that was checked above.
  const std::string address = Utf8FromWide(V_BSTR(url), SysStringLen(V_BSTR(url)));
  return Answer(host_.Call(
      windowId_, [address](WindowCommands& window, const RotBrowserHost::Finish& finish) {
        window.Navigate(address, [finish](const WindowCommands::Outcome& outcome) {
          finish(RotBrowserHost::ResultOf(outcome));
        });
      }));
}

// Writing the value already shown succeeds, so a caller restoring saved bars fails only on those
// that differ.
HRESULT ComBrowserWindow::KeepBar(bool shown, bool asked) {
  if (shown == asked) {
    return Answer({});
  }
  return Answer(RotBrowserHost::Failure(
      E_NOTIMPL, host_.Title() + " nie pozwala ukryć ani pokazać pasków jednego okna."));
}

HRESULT ComBrowserWindow::get_AddressBar(VARIANT_BOOL* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = kAddressBarShown ? VARIANT_TRUE : VARIANT_FALSE;
  return Answer({});
}

// Anything but VARIANT_FALSE asks for the bar, so 1 counts as true just as VARIANT_TRUE (-1) does.
HRESULT ComBrowserWindow::put_AddressBar(VARIANT_BOOL value) {
  return KeepBar(kAddressBarShown, value != VARIANT_FALSE);
}

HRESULT ComBrowserWindow::get_StatusBar(VARIANT_BOOL* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = kStatusBarShown ? VARIANT_TRUE : VARIANT_FALSE;
  return Answer({});
}

HRESULT ComBrowserWindow::put_StatusBar(VARIANT_BOOL value) {
  return KeepBar(kStatusBarShown, value != VARIANT_FALSE);
}

// This property is an int in the interface, unlike the other bars, so it reads 1 or 0 and not
// VARIANT_TRUE, which is -1.
HRESULT ComBrowserWindow::get_ToolBar(int* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = kToolBarShown ? 1 : 0;
  return Answer({});
}

HRESULT ComBrowserWindow::put_ToolBar(int value) {
  return KeepBar(kToolBarShown, value != 0);
}

HRESULT ComBrowserWindow::get_MenuBar(VARIANT_BOOL* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = kMenuBarShown ? VARIANT_TRUE : VARIANT_FALSE;
  return Answer({});
}

HRESULT ComBrowserWindow::put_MenuBar(VARIANT_BOOL value) {
  return KeepBar(kMenuBarShown, value != VARIANT_FALSE);
}
