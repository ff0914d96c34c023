/*
 * Offers the host to launchers as a late-bound object with two members, LastFocused and
 * OpenWindow. A launcher compares the LastFocused values of the hosts it finds and calls
 * OpenWindow on the one it chose. GetIDsOfNames turns the names into ids; Invoke checks the call's
 * shape and hands the work on the session to host_.Run with a time limit. A LastFocused failure
 * returns its code directly, while a failed opening returns DISP_E_EXCEPTION with the reason in
 * EXCEPINFO.
 */
#include "ComHandOff.h"

#include <oleauto.h>

#include "BrowserAddresses.h"
#include "WideText.h"

namespace {

// The launcher waits for the new window, not Kafran: longer than a window's calls.
constexpr int kOpenWaitMilliseconds = HostSession::kOpenWindowMilliseconds + 2000;

}  // namespace

// ISupportErrorInfo is not offered, as reasons travel in EXCEPINFO.
HRESULT ComHandOff::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IDispatch)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG ComHandOff::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG ComHandOff::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) {
    delete this;
  }
  return static_cast<ULONG>(left);
}

// No type information is offered, which agrees with GetTypeInfo refusing every index; callers have
// to ask for ids by name.
HRESULT ComHandOff::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  return S_OK;
}

HRESULT ComHandOff::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) {
    *info = nullptr;
  }
  return DISP_E_BADINDEX;
}

// The first name is the member, compared without regard to case, and later ones would be its
// arguments. For "openwindow" and "url" the ids are kOpenWindow and DISPID_UNKNOWN, and the call
// returns DISP_E_UNKNOWNNAME.
HRESULT ComHandOff::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) {
    return E_POINTER;
  }
  HRESULT result = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i > 0) {
      result = DISP_E_UNKNOWNNAME;  // neither member has named arguments
    } else if (lstrcmpiW(names[i], L"OpenWindow") == 0) {
      ids[i] = kOpenWindow;
    } else if (lstrcmpiW(names[i], L"LastFocused") == 0) {
      ids[i] = kLastFocused;
    } else {
      result = DISP_E_UNKNOWNNAME;
    }
  }
  return result;
}

HRESULT ComHandOff::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, EXCEPINFO* exception, UINT* wrongArgument) {
  if (parameters == nullptr) {
    return E_POINTER;
  }
  if (member == kLastFocused) {
    // Both ways of asking are accepted: the launcher calls it as a method, while a script may read
    // it as a property.
    if ((flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
      return DISP_E_MEMBERNOTFOUND;
    }
    if (parameters->cArgs != 0) {
      return DISP_E_BADPARAMCOUNT;
    }
    const RotBrowserHost::Result focused = host_.Run(
        [this](const RotBrowserHost::Finish& finish) {
          RotBrowserHost::Result read;
          read.lastFocused = host_.Session().Model().LastFocused();
          finish(std::move(read));
        },
        RotBrowserHost::kCallMilliseconds);
    if (FAILED(focused.code)) {
      return focused.code;
    }
    if (result != nullptr) {
      // The result is treated as uninitialised memory, so it is initialised and not cleared.
      VariantInit(result);
      V_VT(result) = VT_UI8;
      V_UI8(result) = focused.lastFocused;
    }
    return S_OK;
  }
  if (member != kOpenWindow) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if ((flags & DISPATCH_METHOD) == 0) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (parameters->cArgs != 1 || parameters->cNamedArgs != 0) {
    return DISP_E_BADPARAMCOUNT;
  }
  VARIANT address;
  VariantInit(&address);
  // The conversion goes into a separate variant, so the caller's argument stays unchanged.
  // Whatever converts to text passes: the number 5 becomes "5" and is then judged as an address.
  if (FAILED(VariantChangeType(&address, &parameters->rgvarg[0], 0, VT_BSTR))) {
    if (wrongArgument != nullptr) {
      *wrongArgument = 0;
    }
    return DISP_E_TYPEMISMATCH;
  }
  // The view points into the variant's BSTR, so the check and the UTF-8 copy both have to come
  // before VariantClear.
  const std::u16string_view wide(reinterpret_cast<const char16_t*>(V_BSTR(&address)),
                                 SysStringLen(V_BSTR(&address)));
  const std::optional<std::u16string> refused = WhyRefused(wide);
  const std::string text = Utf8FromWide(V_BSTR(&address), SysStringLen(V_BSTR(&address)));
  VariantClear(&address);
  const std::string& title = host_.Title();
  // An address no window may show is refused before the browser sees it, by the rules
  // every host and the bridge follow.
  const RotBrowserHost::Result opened =
      refused ? RotBrowserHost::Failure(
                    E_INVALIDARG, Utf8FromWide(reinterpret_cast<const wchar_t*>(refused->data()),
                                               refused->size()))
              : host_.Run(
                    [this, text, title](const RotBrowserHost::Finish& finish) {
                      // The text and the title are captured as copies, so the callback does not
                      // depend on this call's locals if it runs after the wait has ended.
                      host_.Session().OpenWindow(
                          text, [finish, title](bool done, const std::string& reason) {
                            if (done) {
                              finish({});
                            } else {
                              finish(RotBrowserHost::Failure(
                                  E_FAIL, title + " nie otworzył okna: " + reason));
                            }
                          });
                    },
                    kOpenWaitMilliseconds);
  if (SUCCEEDED(opened.code)) {
    if (result != nullptr) {
      VariantInit(result);
    }
    return S_OK;
  }
  // A caller that passed no EXCEPINFO learns only that the call failed. Otherwise it owns the two
  // strings and frees them; scode is E_INVALIDARG for an address refused by the rules and E_FAIL
  // when the browser did not open the window.
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->scode = opened.code;
    const std::wstring description = WideFromUtf8(opened.text);
    exception->bstrDescription =
        SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    exception->bstrSource = SysAllocString(L"kafran-host");
  }
  return DISP_E_EXCEPTION;
}
