/*
 * Hands an address to a running host through COM automation and reports what came of it.
 * OpenWindow enters a single-threaded apartment, has LastFocusedHost pick one object from the
 * Running Object Table, and calls that object's OpenWindow method by name. Both steps go through
 * Invoke, which works on IDispatch alone, so the host needs no interface known at compile time.
 * The outcome stays NoHost unless a host was found to ask.
 */
#include "HostHandOff.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "RunningObjectNames.h"

namespace {

// The length is passed explicitly, so neither call counts or writes a terminator; the first one
// only measures the UTF-8 bytes, as one UTF-16 unit can need up to three.
std::string Narrow(BSTR text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(SysStringLen(text)), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

HRESULT Invoke(IDispatch* host, const wchar_t* name, VARIANT* argument, VARIANT* result,
               EXCEPINFO* exception) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID member = 0;
  const HRESULT named = host->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(named)) {
    return named;
  }
  // A null argument means a call without parameters, so the count has to be 0 along with the null
  // array.
  DISPPARAMS parameters{argument, nullptr, argument != nullptr ? 1U : 0U, 0};
  return host->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result,
                      exception, nullptr);
}

// The host whose browser had the focus last, or none.
IDispatch* LastFocusedHost() {
  IRunningObjectTable* table = nullptr;
  IEnumMoniker* monikers = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table)) || FAILED(table->EnumRunning(&monikers))) {
    if (table != nullptr) {
      table->Release();
    }
    return nullptr;
  }
  IDispatch* chosen = nullptr;
  std::uint64_t chosenFocus = 0;
  IMoniker* moniker = nullptr;
  while (monikers->Next(1, &moniker, nullptr) == S_OK) {
    IBindCtx* context = nullptr;
    LPOLESTR display = nullptr;
    IUnknown* object = nullptr;
    IDispatch* host = nullptr;
    if (SUCCEEDED(CreateBindCtx(0, &context)) &&
        SUCCEEDED(moniker->GetDisplayName(context, nullptr, &display)) &&
        std::u16string_view(reinterpret_cast<const char16_t*>(display))
            .starts_with(kHostDisplayPrefix) &&
        SUCCEEDED(table->GetObject(moniker, &object)) &&
        SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&host)))) {
      VARIANT focused;
      VariantInit(&focused);
      // A host that has gone, or answers nothing sensible, is passed over.
      if (SUCCEEDED(Invoke(host, L"LastFocused", nullptr, &focused, nullptr)) &&
          SUCCEEDED(VariantChangeType(&focused, &focused, 0, VT_UI8)) &&
          (chosen == nullptr || V_UI8(&focused) > chosenFocus)) {
        // The first usable host is taken even with a focus value of 0; after that only a strictly
        // greater value replaces it, so 5, 9, 9 leaves the second host chosen.
        if (chosen != nullptr) {
          chosen->Release();
        }
        chosen = host;
        chosenFocus = V_UI8(&focused);
        // The reference now belongs to chosen; nulling host keeps the loop below from releasing
        // it.
        host = nullptr;
      }
    }
    for (IUnknown* held : {static_cast<IUnknown*>(host), object, static_cast<IUnknown*>(context)}) {
      if (held != nullptr) {
        held->Release();
      }
    }
    CoTaskMemFree(display);
    moniker->Release();
  }
  monikers->Release();
  table->Release();
  return chosen;
}

}  // namespace

HostHandOff HostHandOff::OpenWindow(const std::wstring& address) {
  HostHandOff handOff;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    return handOff;
  }
  if (IDispatch* host = LastFocusedHost()) {
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = SysAllocString(address.c_str());
    EXCEPINFO exception{};
    const HRESULT opened = Invoke(host, L"OpenWindow", &argument, nullptr, &exception);
    VariantClear(&argument);
    handOff.outcome = SUCCEEDED(opened) ? Outcome::Opened : Outcome::Refused;
    if (opened == DISP_E_EXCEPTION && exception.bstrDescription != nullptr) {
      handOff.reason = Narrow(exception.bstrDescription);
    } else if (FAILED(opened)) {
      handOff.reason = "przeglądarka nie otworzyła okna";
    }
    // The caller owns the strings in EXCEPINFO; SysFreeString ignores those left null.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    host->Release();
  }
  // The host is released by now, as it must be before the apartment closes.
  CoUninitialize();
  return handOff;
}
