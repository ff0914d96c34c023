#include "ComDispatch.h"

#include "ComWebBrowser.h"
#include "WindowCallCheck.h"
#include "WindowFailure.h"
#include "safecall/IWebBrowser2.h"

ComDispatch::ComDispatch(Microsoft::WRL::ComPtr<::IDispatch> dispatch, int index)
    : dispatch_(std::move(dispatch)), index_(index) {}

InterfacePtr<Safecall::IUnknown> ComDispatch::QueryInterface(const std::type_info& view) {
  if (view != typeid(Safecall::IWebBrowser2)) {
    return nullptr;
  }
  Microsoft::WRL::ComPtr<::IWebBrowser2> browser;
  const HRESULT result = dispatch_.As(&browser);
  if (result == E_NOINTERFACE) {
    return nullptr;
  }
  CheckWindowCall(result, WindowFailure("Nie można sięgnąć", index_), nullptr, IID_IUnknown);
  return std::make_shared<ComWebBrowser>(std::move(browser), index_);
}
