#include "CoShellWindows.h"

#include "ShellWindowsInstance.h"

namespace {

CoShellWindows::Creator& CurrentCreator() {
  static CoShellWindows::Creator creator;
  return creator;
}

}  // namespace

InterfacePtr<IShellWindows> CoShellWindows::Create() {
  if (CurrentCreator()) {
    return CurrentCreator()();
  }
  return CreateShellWindowsInstance();
}

void CoShellWindows::SetCreator(Creator creator) {
  CurrentCreator() = std::move(creator);
}
