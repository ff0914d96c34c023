/*
 * Hands out the collection of browser windows, from the creator when one is set and otherwise from
 * CreateReal.
 */
#include "CoShellWindows.h"

#include <utility>

namespace {

CoShellWindows::Creator& CurrentCreator() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static CoShellWindows::Creator creator;
  return creator;
}

}  // namespace

InterfacePtr<IShellWindows> CoShellWindows::Create() {
  if (CurrentCreator()) {
    return CurrentCreator()();
  }
  return CreateReal();
}

void CoShellWindows::SetCreator(Creator creator) {
  CurrentCreator() = std::move(creator);
}
