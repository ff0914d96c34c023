#include "Errors.h"

#include <string>
#include <utility>

#include "CodePage.h"
#include "ErrorReason.h"
#include "Exceptions.h"
#include "SysUtils.h"

namespace {

// The system keeps the last error code itself; the reason is the layer's own.
struct LastErrorReason {
  DWORD errorCode = 0;
  std::string reason;
};
thread_local LastErrorReason lastReason;

}  // namespace

void SetLastErrorWithReason(DWORD errorCode, std::string reason) {
  lastReason = {errorCode, std::move(reason)};
  SetLastError(errorCode);
}

std::string SysErrorMessage(DWORD errorCode) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the text's address.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    return "Nieznany błąd " + IntToStr(errorCode);
  }
  std::u16string message(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  // The system ends its texts with a full stop and a line break; the callers add their own.
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' ||
                              message.back() == u' ' || message.back() == u'.')) {
    message.pop_back();
  }
  return WideToAnsi(message);
}

void RaiseLastOSError() {
  const DWORD code = GetLastError();
  // A reason set for an earlier failure with another code is not this one's.
  LastErrorReason reason = std::exchange(lastReason, {});
  if (reason.errorCode == code && !reason.reason.empty()) {
    throw EOSError(reason.reason + ".", code);
  }
  throw EOSError("Błąd systemu. Kod: " + IntToStr(code) + ".\n" + SysErrorMessage(code) + ".",
                 code);
}
