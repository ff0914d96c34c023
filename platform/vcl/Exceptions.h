#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The exceptions of the class library. Every failure the system meets is an
// Exception whose message is shown to the user as it stands, so each message is a
// Polish sentence ending in a full stop that names the offending text, index or file.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  // A handler that knows more than the raiser adds it here and raises the same error
  // again, its class unchanged.
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Text that is not a number of the expected form, or a format that does not fit its
// arguments.
class EConvertError : public Exception {
  using Exception::Exception;
};

// An index outside a string list.
class EStringListError : public Exception {
  using Exception::Exception;
};

// A file that exists but cannot be opened or read.
class EFOpenError : public Exception {
  using Exception::Exception;
};

// A file that cannot be created or written.
class EFCreateError : public Exception {
  using Exception::Exception;
};

// Integer arithmetic whose result does not fit its type.
class EIntOverflow : public Exception {
  using Exception::Exception;
};

// A value stored into a type that cannot hold it.
class ERangeError : public Exception {
  using Exception::Exception;
};

// An object asked for an interface it does not offer.
class EIntfCastError : public Exception {
  using Exception::Exception;
};

// A failure reported by the operating system, with its error code.
class EOSError : public Exception {
 public:
  EOSError(std::string message, std::uint32_t errorCode)
      : Exception(std::move(message)), errorCode_(errorCode) {}

  std::uint32_t ErrorCode() const noexcept { return errorCode_; }

 private:
  std::uint32_t errorCode_;
};

// A failure reported by a COM object or the layer that reaches it, with its code.
class EOleSysError : public Exception {
 public:
  EOleSysError(std::string message, std::int32_t errorCode)
      : Exception(std::move(message)), errorCode_(errorCode) {}

  std::int32_t ErrorCode() const noexcept { return errorCode_; }

 private:
  std::int32_t errorCode_;
};
