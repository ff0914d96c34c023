#pragma once

#include <functional>

#include "IShellWindows.h"

// Creates the collection of browser windows.
class CoShellWindows {
 public:
  // A live collection; raises EOleSysError when it cannot be had.
  static InterfacePtr<IShellWindows> Create();

  // Test seam: while set, Create returns what the creator gives instead of reaching the
  // real collection. An empty function restores the real one.
  using Creator = std::function<InterfacePtr<IShellWindows>()>;
  static void SetCreator(Creator creator);

 private:
  // The platform's own collection: bus/ and windows/ each give one.
  static InterfacePtr<IShellWindows> CreateReal();
};
