#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// What an action raised: the class of the class library's exception, its message, and
// the system's code that EOSError and EOleSysError carry; all empty when the action
// raised nothing. Tests compare it whole, so that a failure shows all three at once:
//   EXPECT_EQ(CaptureError([] { StrToInt("x"); }),
//             (CapturedError{"EConvertError", "„x” nie jest poprawną liczbą całkowitą."}));
struct CapturedError {
  std::string className;
  std::string message;
  std::optional<std::int64_t> code = std::nullopt;

  bool operator==(const CapturedError&) const = default;
};

// Runs the action and captures the Exception it raises. Anything else it raises goes on
// to the test, which fails with it.
CapturedError CaptureError(const std::function<void()>& action);

// How GoogleTest shows it: "EConvertError: message", "EOSError (code 2): message", or
// "(no error)".
void PrintTo(const CapturedError& error, std::ostream* out);
