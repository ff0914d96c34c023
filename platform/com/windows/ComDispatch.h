#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include "safecall/IDispatch.h"

// An entry of the collection as the system sees it: a real IDispatch, which gives its
// other interfaces through QueryInterface.
class ComDispatch : public Safecall::IDispatch {
 public:
  // index: the entry's place in the collection, from 0, for the error messages.
  ComDispatch(Microsoft::WRL::ComPtr<::IDispatch> dispatch, int index);

  // The browser window behind the entry (Safecall::IWebBrowser2), through the real
  // QueryInterface; none when the object does not offer it or for any other view. Raises
  // EOleSysError when the object fails otherwise ("okna już nie ma" when it has gone).
  InterfacePtr<Safecall::IUnknown> QueryInterface(const std::type_info& view) override;

 private:
  Microsoft::WRL::ComPtr<::IDispatch> dispatch_;
  int index_;
};
