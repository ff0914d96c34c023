/*
 * Creates a new WindowList for each request through COM's class factory interface, while the
 * factory itself is one static object.
 */
#include "ShellWindowsFactory.h"

#include "WindowList.h"

HRESULT ShellWindowsFactory::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IClassFactory)) {
    *object = static_cast<IClassFactory*>(this);
    // No AddRef is needed here, as the object is static and its counts are constants.
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT ShellWindowsFactory::CreateInstance(IUnknown* outer, REFIID id, void** object) {
  if (outer != nullptr) {
    return CLASS_E_NOAGGREGATION;
  }
  auto* list = new WindowList();
  const HRESULT result = list->QueryInterface(id, object);
  // Gives up the creator's reference: the list lives on by the one QueryInterface added, or goes
  // away here if that failed.
  list->Release();
  return result;
}

HRESULT ShellWindowsFactory::LockServer(BOOL lock) {
  if (lock) {
    InterlockedIncrement(&locks_);
  } else {
    InterlockedDecrement(&locks_);
  }
  return S_OK;
}

ShellWindowsFactory& ShellWindowsFactory::Instance() {
  static ShellWindowsFactory factory;
  return factory;
}
