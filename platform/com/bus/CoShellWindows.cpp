#include "CoShellWindows.h"

#include "BusConnection.h"
#include "BusShellWindows.h"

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
  return std::make_shared<BusShellWindows>(BusConnection::OpenSessionBus());
}

void CoShellWindows::SetCreator(Creator creator) {
  CurrentCreator() = std::move(creator);
}
