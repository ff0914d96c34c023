#pragma once

#include <windows.h>
// clang-format off
#include <exdisp.h>
// clang-format on

#include <string>

#include "RotBrowserHost.h"

// One browser window as Internet Explorer's IWebBrowser2, for Kafran in another process:
// the address, the frame and the navigation go to the browser through the host
// (RotBrowserHost::Call), the handle is the host's hidden window for it, and the bars
// read as the browser shows them and refuse to change. A failure comes back as an
// HRESULT with the Polish sentence in IErrorInfo. Calls arrive on COM's RPC threads; the
// object itself holds nothing that changes. The IDispatch side is the registered
// SHDocVw type library's, which also marshals the interface.
class ComBrowserWindow final : public IWebBrowser2, public ISupportErrorInfo {
 public:
  ComBrowserWindow(RotBrowserHost& host, int windowId, HWND handle);

  // IUnknown, ISupportErrorInfo, IDispatch.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID id) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrongArgument) override;

  // What Kafran calls.
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override;
  HRESULT STDMETHODCALLTYPE get_Left(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Left(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Top(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Top(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Width(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Width(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Height(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Height(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* handle) override;
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                      VARIANT*) override;
  HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_ToolBar(int* value) override;
  HRESULT STDMETHODCALLTYPE put_ToolBar(int value) override;
  HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL value) override;

  // The rest of IWebBrowser, IWebBrowserApp and IWebBrowser2: no browser behind the
  // extension offers them.
  HRESULT STDMETHODCALLTYPE GoBack() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE GoForward() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE GoHome() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE GoSearch() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    return Unknown();
  }
  HRESULT STDMETHODCALLTYPE Refresh() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE Stop() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch**) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE Quit() override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override {
    return Unknown();
  }
  HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override {
    return Unknown();
  }
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return Unknown(); }
  HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return Unknown(); }

 private:
  ~ComBrowserWindow() = default;

  // Ends a call: the code, with the text in the thread's error object (none on success).
  static HRESULT Answer(const RotBrowserHost::Result& result);
  static HRESULT Unknown();
  HRESULT ReadSide(int WindowCommands::Rectangle::*side, LONG* value);
  HRESULT WriteSide(WindowCommands::Side side, LONG value);
  // A bar stays as the browser shows it: only a write of that value succeeds.
  HRESULT KeepBar(bool shown, bool asked);

  RotBrowserHost& host_;
  int windowId_;
  HWND handle_;
  LONG references_ = 1;
};
