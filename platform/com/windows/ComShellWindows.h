#pragma once

#include <exdisp.h>
#include <wrl/client.h>

#include "safecall/IShellWindows.h"

// The shell's real collection of browser windows (ShellWindows) in the class library's
// view: every call is the real one, and a failing HRESULT raises EOleSysError.
class ComShellWindows : public Safecall::IShellWindows {
 public:
  explicit ComShellWindows(Microsoft::WRL::ComPtr<::IShellWindows> shellWindows);

  int Count() override;

  // The entry's object (QueryInterface gives its IWebBrowser2), or none where the
  // collection has none (it answers S_FALSE past the end).
  InterfacePtr<Safecall::IDispatch> Item(int index) override;

 private:
  Microsoft::WRL::ComPtr<::IShellWindows> shellWindows_;
};
