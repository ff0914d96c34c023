#pragma once

#include <oaidl.h>
#include <windows.h>

#include "RotBrowserHost.h"

// The host's own object in the Running Object Table ("!Kafran.Host.<process id>"), where
// a launcher that would start a blank browser window hands it to a running browser
// instead, as the bus's pl.kafran.Host does on Linux. Late-bound (IDispatch, which COM
// marshals without a type library of ours):
//   LastFocused() -> VT_UI8: when a window of this browser last had the focus, in
//     GetTickCount64's milliseconds (now while one has it, 0 when none ever had); the
//     launcher picks the host with the latest.
//   OpenWindow(address: VT_BSTR): opens a browser window at the address and returns once
//     it is in the table; a refusal or a time-out is DISP_E_EXCEPTION with the Polish
//     reason in the exception's description.
class ComHandOff final : public IDispatch {
 public:
  static constexpr DISPID kOpenWindow = 1;
  static constexpr DISPID kLastFocused = 2;

  explicit ComHandOff(RotBrowserHost& host) : host_(host) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrongArgument) override;

 private:
  ~ComHandOff() = default;

  RotBrowserHost& host_;
  LONG references_ = 1;
};
