#pragma once

#include <memory>
#include <typeinfo>

#include "Exceptions.h"

// The class library's view of COM interfaces: each call either succeeds with its result
// or raises (a failing HRESULT becomes EOleSysError), texts are std::u16string, and an
// interface reference is counted: the object lives while any reference to it does and is
// released with the last one.
//
// The view lives in its own namespace, because on Windows the real interfaces of the same
// names (<oaidl.h>, <exdisp.h>) sit in the global one. The system's code sees the view
// under the plain names through ComObj.h, IShellWindows.h and IWebBrowser2.h; the files
// that wrap the real interfaces include these headers and the Windows ones side by side.
template <class T>
using InterfacePtr = std::shared_ptr<T>;

namespace Safecall {

class IUnknown {
 public:
  virtual ~IUnknown() = default;

  // Asks the object for another interface of it, given by its view class, as
  // QueryInterface does: the interface, or none when the object does not offer it.
  // Objects that are the view itself need not answer: InterfaceCast finds them first.
  virtual InterfacePtr<IUnknown> QueryInterface(const std::type_info& /*view*/) { return nullptr; }
};

class IDispatch : public IUnknown {};

}  // namespace Safecall

// Asks an object for one of its interfaces. No object gives no reference; an object
// that does not offer the interface raises EIntfCastError.
template <class T>
InterfacePtr<T> InterfaceCast(const InterfacePtr<Safecall::IDispatch>& object) {
  if (object == nullptr) {
    return nullptr;
  }
  if (auto result = std::dynamic_pointer_cast<T>(object)) {
    return result;
  }
  if (auto result = std::dynamic_pointer_cast<T>(object->QueryInterface(typeid(T)))) {
    return result;
  }
  throw EIntfCastError("Interfejs nie jest obsługiwany.");
}
