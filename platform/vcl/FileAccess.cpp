/*
 * Words the errors of a load and a save, and collects a file's bytes from a reader callback into a
 * growing buffer.
 */
#include "FileAccess.h"

#include <cstring>

#include "Exceptions.h"
#include "SysUtils.h"

namespace FileAccess {

void RaiseOpenError(const std::string& fileName, const std::string& reason) {
  throw EFOpenError("Nie można odczytać pliku " + Quoted(fileName) + ": " + reason + ".");
}

void RaiseCreateError(const std::string& fileName, const std::string& reason, const char* outcome) {
  throw EFCreateError("Nie można zapisać pliku " + Quoted(fileName) + ": " + reason + ". " +
                      outcome + ".");
}

FileBytes ReadUntilEnd(std::size_t expected, std::size_t padding,
                       const std::function<std::size_t(char* into, std::size_t room)>& readSome) {
  FileBytes bytes;
  // An expected 16000 bytes give 16000 + 1000 + 4096 = 21096, and an expected 0 still gives 4096,
  // so doubling works from any start.
  bytes.capacity = expected + expected / 16 + 4096;
  bytes.data = std::make_unique_for_overwrite<char[]>(bytes.capacity + padding);
  for (;;) {
    // Growing before the read keeps room above 0; a 0 returned for lack of room would pass for the
    // end of the file.
    if (bytes.size == bytes.capacity) {
      const std::size_t capacity = bytes.capacity * 2;
      auto data = std::make_unique_for_overwrite<char[]>(capacity + padding);
      std::memcpy(data.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(data);
      bytes.capacity = capacity;
    }
    const std::size_t got = readSome(bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
    if (got == 0) {
      break;
    }
    bytes.size += got;
  }
  // The allocation is uninitialized, so the padding is zeroed here, right after the last byte read
  // rather than at capacity.
  std::memset(bytes.data.get() + bytes.size, 0, padding);
  return bytes;
}

}  // namespace FileAccess
