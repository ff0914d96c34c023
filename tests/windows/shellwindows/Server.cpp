// The in-process server of the tests' ShellWindows: the test's Wine prefix registers this
// DLL for CLSID_ShellWindows, so that Kafran's real CoCreateInstance finds the test
// browsers' windows (Wine's own ShellWindows lists none).
#include <windows.h>
// clang-format off
#include <exdisp.h>
#include <shlguid.h>
// clang-format on

#include "ShellWindowsFactory.h"

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID classId, REFIID id, void** object) {
  if (!IsEqualCLSID(classId, CLSID_ShellWindows)) {
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return ShellWindowsFactory::Instance().QueryInterface(id, object);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // The objects handed out hold no count of their own here: the DLL stays while the
  // program runs.
  return S_FALSE;
}
