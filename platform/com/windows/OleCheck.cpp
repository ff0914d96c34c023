#include "OleCheck.h"

#include <cstdint>
#include <cstdio>

#include "Errors.h"
#include "Exceptions.h"

void OleCheck(HRESULT result) {
  if (SUCCEEDED(result)) {
    return;
  }
  char code[11];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<std::uint32_t>(result));
  throw EOleSysError("Wywołanie obiektu COM nie powiodło się (kod " + std::string(code) +
                         "): " + SysErrorMessage(static_cast<DWORD>(result)) + ".",
                     result);
}
