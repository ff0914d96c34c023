#include "HostHandOff.h"

#include <objbase.h>
#include <oleauto.h>
#include <winsvc.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "Errors.h"
#include "RunningObjectNames.h"

namespace {

using Microsoft::WRL::ComPtr;

std::string Utf8(BSTR text) {
  return WideToAnsi(
      std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
}

HRESULT Invoke(IDispatch& host, const wchar_t* name, VARIANT* argument, VARIANT* result,
               EXCEPINFO* exception) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID member = 0;
  const HRESULT named = host.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(named)) {
    return named;
  }
  DISPPARAMS parameters{argument, nullptr, argument != nullptr ? 1U : 0U, 0};
  return host.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result,
                     exception, nullptr);
}

// Whether the service that keeps the Running Object Table (RpcSs) is known not to run. A
// host's entries live in it, so then none can be there; and asking the table for them
// would wait for the service first (about ten seconds under Wine, where it starts on
// first use). Windows always runs it. Where the service cannot be asked, it is not known.
bool TableNotKept() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) {
    return false;
  }
  SC_HANDLE service = OpenServiceW(manager, L"RpcSs", SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  const bool stopped = service != nullptr && QueryServiceStatus(service, &status) &&
                       status.dwCurrentState != SERVICE_RUNNING;
  if (service != nullptr) {
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return stopped;
}

// The host whose browser had the focus last, or none.
ComPtr<IDispatch> LastFocusedHost() {
  if (TableNotKept()) {
    return nullptr;
  }
  ComPtr<IRunningObjectTable> table;
  ComPtr<IEnumMoniker> monikers;
  ComPtr<IBindCtx> context;
  // No table (no service keeps it yet) holds no host.
  if (FAILED(GetRunningObjectTable(0, table.GetAddressOf())) ||
      FAILED(table->EnumRunning(monikers.GetAddressOf())) ||
      FAILED(CreateBindCtx(0, context.GetAddressOf()))) {
    return nullptr;
  }
  ComPtr<IDispatch> chosen;
  std::u16string chosenName;
  std::uint64_t chosenFocus = 0;
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    LPOLESTR display = nullptr;
    if (FAILED(moniker->GetDisplayName(context.Get(), nullptr, &display)) || display == nullptr) {
      continue;
    }
    const std::u16string name(reinterpret_cast<const char16_t*>(display));
    CoTaskMemFree(display);
    ComPtr<IUnknown> object;
    ComPtr<IDispatch> host;
    if (!name.starts_with(kHostDisplayPrefix) ||
        FAILED(table->GetObject(moniker.Get(), object.GetAddressOf())) ||
        FAILED(object.As(&host))) {
      continue;
    }
    VARIANT focused;
    VariantInit(&focused);
    if (FAILED(Invoke(*host.Get(), L"LastFocused", nullptr, &focused, nullptr)) ||
        FAILED(VariantChangeType(&focused, &focused, 0, VT_UI8))) {
      VariantClear(&focused);
      continue;
    }
    const std::uint64_t focus = V_UI8(&focused);
    if (chosen == nullptr || focus > chosenFocus || (focus == chosenFocus && name < chosenName)) {
      chosen = std::move(host);
      chosenName = name;
      chosenFocus = focus;
    }
  }
  return chosen;
}

HostHandOff AskToOpen(IDispatch& host, std::u16string_view address) {
  HostHandOff handOff;
  VARIANT argument;
  VariantInit(&argument);
  V_VT(&argument) = VT_BSTR;
  V_BSTR(&argument) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(address.data()),
                                        static_cast<UINT>(address.size()));
  EXCEPINFO exception{};
  const HRESULT opened = Invoke(host, L"OpenWindow", &argument, nullptr, &exception);
  VariantClear(&argument);
  if (SUCCEEDED(opened)) {
    handOff.outcome = HostHandOff::Outcome::Opened;
  } else {
    handOff.outcome = HostHandOff::Outcome::Refused;
    if (opened == DISP_E_EXCEPTION && SysStringLen(exception.bstrDescription) > 0) {
      // The host's own words: which browser, and what it said.
      handOff.code = FAILED(exception.scode) ? exception.scode : E_FAIL;
      handOff.reason = Utf8(exception.bstrDescription);
    } else {
      handOff.code = opened;
      handOff.reason =
          "Przeglądarka nie otworzyła okna: " + SysErrorMessage(static_cast<DWORD>(opened));
    }
  }
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  return handOff;
}

}  // namespace

HostHandOff HostHandOff::OpenWindow(std::u16string_view address) {
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // A thread of the multithreaded apartment calls from there.
  if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) {
    return {};
  }
  HostHandOff handOff;
  if (const ComPtr<IDispatch> host = LastFocusedHost()) {
    handOff = AskToOpen(*host.Get(), address);
  }
  if (SUCCEEDED(entered)) {
    CoUninitialize();
  }
  return handOff;
}
