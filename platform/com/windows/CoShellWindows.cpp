#include "CoShellWindows.h"

#include "ShellWindowsInstance.h"

InterfacePtr<IShellWindows> CoShellWindows::CreateReal() {
  return CreateShellWindowsInstance();
}
