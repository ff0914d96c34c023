/*
 * Turns a thrown exception into a plain value that tests can compare and print. CaptureError tries
 * the two exceptions with a system code first, because the first matching clause wins and the
 * general one records no code.
 */
#include "CapturedError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Exceptions.h"

namespace {

// The class's name as written in the source, not as the compiler encodes it.
std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates the name with malloc, so its owner must release it with free.
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

CapturedError CaptureError(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOSError& error) {
    return {ClassNameOf(typeid(error)), error.Message(), error.ErrorCode()};
  } catch (const EOleSysError& error) {
    return {ClassNameOf(typeid(error)), error.Message(), error.ErrorCode()};
  } catch (const Exception& error) {
    // typeid looks through the reference to the class actually thrown, so an EConvertError caught
    // here keeps its own name.
    return {ClassNameOf(typeid(error)), error.Message(), std::nullopt};
  }
  return {};
}

void PrintTo(const CapturedError& error, std::ostream* out) {
  if (error == CapturedError{}) {
    *out << "(no error)";
    return;
  }
  *out << error.className;
  if (error.code) {
    *out << " (code " << *error.code << ")";
  }
  *out << ": " << error.message;
}
