// The in-process server of the tests' ShellWindows: the test's Wine prefix registers this
// DLL for CLSID_ShellWindows, so that Kafran's real CoCreateInstance finds the test
// browsers' windows (Wine's own ShellWindows lists none).
#include <windows.h>
// clang-format off
#include <exdisp.h>
#include <shlguid.h>
// clang-format on

#include "WindowList.h"

namespace {

LONG serverLocks = 0;

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is one static object, never freed.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    if (outer != nullptr) {
      return CLASS_E_NOAGGREGATION;
    }
    auto* list = new WindowList();
    const HRESULT result = list->QueryInterface(id, object);
    list->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&serverLocks);
    } else {
      InterlockedDecrement(&serverLocks);
    }
    return S_OK;
  }
};

Factory factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID classId, REFIID id, void** object) {
  if (!IsEqualCLSID(classId, CLSID_ShellWindows)) {
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return factory.QueryInterface(id, object);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // The objects handed out hold no count of their own here: the DLL stays while the
  // program runs.
  return S_FALSE;
}
