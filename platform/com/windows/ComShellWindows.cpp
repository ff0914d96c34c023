#include "ComShellWindows.h"

#include <exception>
#include <utility>

#include "ComDispatch.h"
#include "OleCheck.h"
#include "RunningHostWindows.h"
#include "ShellWindowsInstance.h"

using Microsoft::WRL::ComPtr;

int ComShellWindows::Count() {
  TakeSnapshot();
  return static_cast<int>(snapshot_->size());
}

InterfacePtr<Safecall::IDispatch> ComShellWindows::Item(int index) {
  if (!snapshot_) {
    TakeSnapshot();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= snapshot_->size()) {
    return nullptr;
  }
  const ComPtr<::IDispatch>& entry = (*snapshot_)[static_cast<std::size_t>(index)];
  if (entry == nullptr) {
    return nullptr;
  }
  return std::make_shared<ComDispatch>(entry, index);
}

void ComShellWindows::TakeSnapshot() {
  // The old snapshot goes first, so that its references are not held through the walk.
  snapshot_.reset();
  std::vector<ComPtr<::IDispatch>> entries;
  std::exception_ptr shellFailure;
  try {
    entries = ShellEntries();
  } catch (const Exception&) {
    shellFailure = std::current_exception();
  }
  std::vector<ComPtr<::IWebBrowser2>> hostWindows;
  std::exception_ptr hostFailure;
  try {
    hostWindows = RunningHostWindows();
  } catch (const Exception&) {
    hostFailure = std::current_exception();
  }
  // The first failure that leaves nothing to list is the one the user reads.
  if (shellFailure && hostWindows.empty()) {
    std::rethrow_exception(shellFailure);
  }
  if (hostFailure) {
    std::rethrow_exception(hostFailure);
  }
  for (ComPtr<::IWebBrowser2>& window : hostWindows) {
    entries.emplace_back(std::move(window));
  }
  snapshot_ = std::move(entries);
}

std::vector<ComPtr<::IDispatch>> ComShellWindows::ShellEntries() {
  // A collection kept from before may belong to a File Explorer that has ended since: it
  // is asked for afresh once.
  const bool kept = shell_ != nullptr;
  if (!kept) {
    CreateShell();
  }
  long count = 0;
  HRESULT counted = shell_->get_Count(&count);
  if (FAILED(counted) && kept) {
    CreateShell();
    counted = shell_->get_Count(&count);
  }
  if (FAILED(counted)) {
    shell_.Reset();
    OleCheck(counted);
  }
  std::vector<ComPtr<::IDispatch>> entries;
  for (long i = 0; i < count; ++i) {
    VARIANT position;
    VariantInit(&position);
    position.vt = VT_I4;
    position.lVal = i;
    ComPtr<::IDispatch> entry;
    // S_FALSE and none where the window closed since the count.
    OleCheck(shell_->Item(position, entry.GetAddressOf()));
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ComShellWindows::CreateShell() {
  shell_.Reset();
  // The shell's own object, in the process or served by another (Explorer's).
  OleCheck(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IShellWindows, reinterpret_cast<void**>(shell_.GetAddressOf())));
}

InterfacePtr<Safecall::IShellWindows> CreateShellWindowsInstance() {
  return std::make_shared<ComShellWindows>();
}
