#include "Modules.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "Errors.h"

// The linker places this symbol at the executable's ELF header, the start of its image
// in memory: the counterpart of a Windows module's base address.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));

namespace {

HMODULE ExecutableHandle() {
  return reinterpret_cast<HMODULE>(const_cast<char*>(__ehdr_start));
}

// The path of the running executable, or nothing with the last error set.
std::optional<std::string> ReadExecutablePath() {
  // The link's length is not known in advance: a result that fills the buffer may have
  // been cut short, so read again with a larger one.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      SetLastError(static_cast<DWORD>(errno));
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

HMODULE GetModuleHandle(const char* moduleName) {
  if (moduleName == nullptr) {
    return ExecutableHandle();
  }
  const std::optional<std::string> path = ReadExecutablePath();
  if (!path) {
    return nullptr;
  }
  const std::string_view fileName = std::string_view(*path).substr(path->rfind('/') + 1);
  if (moduleName == *path || moduleName == fileName) {
    return ExecutableHandle();
  }
  SetLastError(ENOENT);
  return nullptr;
}

std::string GetModuleFileName(HMODULE module) {
  if (module != nullptr && module != ExecutableHandle()) {
    SetLastError(EINVAL);
    RaiseLastOSError();
  }
  std::optional<std::string> path = ReadExecutablePath();
  if (!path) {
    RaiseLastOSError();
  }
  return std::move(*path);
}
