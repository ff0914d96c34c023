#pragma once

#include "safecall/IDispatch.h"

namespace Safecall {

// The collection of open browser windows.
class IShellWindows : public IDispatch {
 public:
  // The number of entries now.
  virtual int Count() = 0;

  // The entry's object, or none (past the end, or an entry without an object).
  virtual InterfacePtr<IDispatch> Item(int index) = 0;
};

}  // namespace Safecall
