#pragma once

#include <windows.h>
// clang-format off
#include <objbase.h>
// clang-format on

// The class object of the tests' ShellWindows (WindowList): the in-process server hands
// it out from DllGetClassObject, and a test registers it in its own process with
// CoRegisterClassObject, so that the real CoCreateInstance(CLSID_ShellWindows) finds it.
// One static object that is never freed.
class ShellWindowsFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  static ShellWindowsFactory& Instance();

 private:
  ShellWindowsFactory() = default;

  LONG locks_ = 0;
};
