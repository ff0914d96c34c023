#include "CoShellWindows.h"

#include "BusConnection.h"
#include "BusShellWindows.h"

InterfacePtr<IShellWindows> CoShellWindows::CreateReal() {
  return std::make_shared<BusShellWindows>(BusConnection::OpenSessionBus());
}
