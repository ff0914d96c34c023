/*
 * Keeps an error code with an optional subject for each thread, so that a failing call can record
 * them and RaiseLastOSError can throw them as an EOSError.
 */
#include "Errors.h"

#include "Exceptions.h"
#include "SysUtils.h"
#include "PosixErrorText.h"

namespace {
thread_local DWORD lastError = 0;
thread_local std::string lastErrorSubject;
}  // namespace

DWORD GetLastError() {
  return lastError;
}

void SetLastError(DWORD errorCode) {
  lastError = errorCode;
  // A subject left from an earlier failure would otherwise be named in the message for this code.
  lastErrorSubject.clear();
}

void SetLastErrorWithSubject(DWORD errorCode, std::string subject) {
  lastError = errorCode;
  lastErrorSubject = std::move(subject);
}

std::string SysErrorMessage(DWORD errorCode) {
  std::string text = PosixErrorText(static_cast<int>(errorCode));
  // Only ASCII a to z is raised; front() needs a text that is not empty.
  if (text.front() >= 'a' && text.front() <= 'z') {
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  }
  return text;
}

void RaiseLastOSError() {
  const DWORD code = GetLastError();
  if (!lastErrorSubject.empty()) {
    throw EOSError(lastErrorSubject + ": " + PosixErrorText(static_cast<int>(code)) +
                       ". Kod błędu systemu: " + IntToStr(code) + ".",
                   code);
  }
  throw EOSError("Błąd systemu. Kod: " + IntToStr(code) + ".\n" + SysErrorMessage(code) + ".",
                 code);
}
