#include "Modules.h"

#include <string>

#include "CodePage.h"
#include "Errors.h"

std::string GetModuleFileName(HMODULE module) {
  // The path may be longer than MAX_PATH; a result that fills the buffer may have been cut
  // short, so read again with a larger one. The wide call keeps every character of the
  // path whatever the code page; the system gets it as UTF-8, its ANSI text.
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    if (length == 0) {
      RaiseLastOSError();
    }
    if (length < path.size()) {
      path.resize(length);
      return WideToAnsi(path);
    }
    path.resize(path.size() * 2);
  }
}
