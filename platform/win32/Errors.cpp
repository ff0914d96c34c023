#include "Errors.h"

#include <cstring>

#include "Exceptions.h"
#include "SysUtils.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() {
  return lastError;
}

void SetLastError(DWORD errorCode) {
  lastError = errorCode;
}

std::string SysErrorMessage(DWORD errorCode) {
  char buffer[256];
  // The GNU variant returns the text, which need not be the buffer.
  return strerror_r(static_cast<int>(errorCode), buffer, sizeof buffer);
}

void RaiseLastOSError() {
  const DWORD code = GetLastError();
  throw EOSError("Błąd systemu. Kod: " + IntToStr(code) + ".\n" + SysErrorMessage(code) + ".",
                 code);
}
