#include "ComDispatch.h"

#include "ComWebBrowser.h"
#include "OleCheck.h"
#include "safecall/IWebBrowser2.h"

ComDispatch::ComDispatch(Microsoft::WRL::ComPtr<::IDispatch> dispatch)
    : dispatch_(std::move(dispatch)) {}

InterfacePtr<Safecall::IUnknown> ComDispatch::QueryInterface(const std::type_info& view) {
  if (view != typeid(Safecall::IWebBrowser2)) {
    return nullptr;
  }
  Microsoft::WRL::ComPtr<::IWebBrowser2> browser;
  const HRESULT result = dispatch_.As(&browser);
  if (result == E_NOINTERFACE) {
    return nullptr;
  }
  OleCheck(result);
  return std::make_shared<ComWebBrowser>(std::move(browser));
}
