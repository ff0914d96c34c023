#pragma once

#include <cstdint>
#include <memory>

#include "Exceptions.h"

// COM's basics as the system uses them. An interface reference is counted: the object
// lives while any reference to it does and is released with the last one.
using HRESULT = std::int32_t;

class IUnknown {
 public:
  virtual ~IUnknown() = default;
};

class IDispatch : public IUnknown {};

template <class T>
using InterfacePtr = std::shared_ptr<T>;

// Asks an object for one of its interfaces. No object gives no reference; an object
// that does not offer the interface raises EIntfCastError.
template <class T>
InterfacePtr<T> InterfaceCast(const InterfacePtr<IDispatch>& object) {
  if (object == nullptr) {
    return nullptr;
  }
  auto result = std::dynamic_pointer_cast<T>(object);
  if (result == nullptr) {
    throw EIntfCastError("Interfejs nie jest obsługiwany.");
  }
  return result;
}
