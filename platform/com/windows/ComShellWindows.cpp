#include "ComShellWindows.h"

#include "ComDispatch.h"
#include "OleCheck.h"
#include "ShellWindowsInstance.h"

ComShellWindows::ComShellWindows(Microsoft::WRL::ComPtr<::IShellWindows> shellWindows)
    : shellWindows_(std::move(shellWindows)) {}

int ComShellWindows::Count() {
  long count = 0;
  OleCheck(shellWindows_->get_Count(&count));
  return static_cast<int>(count);
}

InterfacePtr<Safecall::IDispatch> ComShellWindows::Item(int index) {
  VARIANT position;
  VariantInit(&position);
  position.vt = VT_I4;
  position.lVal = index;
  Microsoft::WRL::ComPtr<::IDispatch> entry;
  OleCheck(shellWindows_->Item(position, entry.GetAddressOf()));
  if (entry == nullptr) {
    return nullptr;
  }
  return std::make_shared<ComDispatch>(std::move(entry));
}

InterfacePtr<Safecall::IShellWindows> CreateShellWindowsInstance() {
  // The shell's own object, in the process or served by another (Explorer's).
  Microsoft::WRL::ComPtr<::IShellWindows> shellWindows;
  OleCheck(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IShellWindows,
                            reinterpret_cast<void**>(shellWindows.GetAddressOf())));
  return std::make_shared<ComShellWindows>(std::move(shellWindows));
}
