/*
 * Replaces a file by way of a temporary one beside it, and holds the read loop and the error texts
 * for loading and saving. ReplaceFile resolves the path, checks the target and clears leftovers,
 * then creates, fills, flushes and renames the temporary file; the first step to fail ends the
 * save. TemporaryName and IsTemporaryOf have to agree on the naming, since the clean-up deletes by
 * it.
 */
#include "FileAccess.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>

#include "Exceptions.h"
#include "SysUtils.h"

namespace FileAccess {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
// A 64-bit number has at most 16 hexadecimal digits, so to_chars in TemporaryName cannot run out
// of room.
constexpr std::size_t kLongestNumber = 16;

// Creates the temporary file beside the target under a name nobody else uses, held so
// that other saves' clean-up leaves it alone. Raises EFCreateError when it cannot.
std::string CreateBeside(const std::string& fileName, const std::string& target,
                         System::File& file) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // random_device gives 32 bits a call, so two calls fill the 64-bit number.
    const std::uint64_t number = (std::uint64_t{random()} << 32) | random();
    std::string name = TemporaryName(target, number);
    switch (System::CreateHeld(name, file)) {
      case System::Creation::kCreated:
        return name;
      case System::Creation::kNameTaken:
        // This goes on to the next attempt of the loop, with a new number.
        continue;
      case System::Creation::kFailed:
        RaiseCreateError(fileName, System::LastFailure());
    }
  }
  RaiseCreateError(fileName, "nie udało się utworzyć pliku tymczasowego o wolnej nazwie");
}

}  // namespace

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
  // The spare room lets the read that finds the end happen without growing: 1600 expected bytes
  // give 1600 + 100 + 4096 = 5796. It also keeps the capacity above zero for an empty file, as
  // doubling needs.
  bytes.capacity = expected + expected / 16 + 4096;
  bytes.data = std::make_unique_for_overwrite<char[]>(bytes.capacity + padding);
  for (;;) {
    // Growing before the read keeps the room above zero, so a result of 0 means the end and not a
    // full buffer.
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
  // The buffer was allocated uninitialised, so the padding has to be zeroed here; capacity leaves
  // it out, so it fits even when the buffer is full.
  std::memset(bytes.data.get() + bytes.size, 0, padding);
  return bytes;
}

std::string TemporaryName(const std::string& target, std::uint64_t number) {
  char digits[kLongestNumber];
  char* end = std::to_chars(std::begin(digits), std::end(digits), number, 16).ptr;
  return target + "." + std::string(std::begin(digits), end) + std::string(kTemporarySuffix);
}

bool IsTemporaryOf(std::string_view entry, std::string_view baseName) {
  // The length check demands at least one digit and keeps the index and substr below in range. For
  // "a.txt" the entry must be longer than 5 + 1 + 4 = 10, as "a.txt.f.tmp" with 11 is.
  if (entry.size() <= baseName.size() + 1 + kTemporarySuffix.size() ||
      !entry.starts_with(baseName) || entry[baseName.size()] != '.' ||
      !entry.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view number = entry.substr(
      baseName.size() + 1, entry.size() - baseName.size() - 1 - kTemporarySuffix.size());
  return number.size() <= kLongestNumber && std::all_of(number.begin(), number.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void ReplaceFile(const std::string& fileName, const char* data, std::size_t size) {
  const std::optional<std::string> target = System::FinalPath(fileName);
  if (!target) {
    RaiseCreateError(fileName, System::LastFailure());
  }
  // This raises before a temporary file exists, so there is nothing to discard. The answer also
  // decides whether there is an old file to take anything from.
  const bool exists = System::CheckReplaceable(fileName, *target);
  RemoveStaleTemporaryFiles(*target);

  System::File temporary;
  const std::string temporaryName = CreateBeside(fileName, *target, temporary);
  // The file stays open, and so held, until it has been renamed into place: closed any
  // earlier, another process's clean-up could take it from under the rename.
  if ((exists && !System::KeepWhatTheOldFileHad(temporary, *target)) ||
      !System::WriteAll(temporary, data, size) || !System::Flush(temporary) ||
      !System::RenameOver(temporary, temporaryName, *target)) {
    // The reason is read before Discard, whose own system calls could replace it.
    const std::string reason = System::LastFailure();
    System::Discard(temporary, temporaryName);
    RaiseCreateError(fileName, reason);
  }
  // By now the rename is done, so nothing is discarded and the error has to say that the content
  // is new.
  if (!System::MakeRenameDurable(temporary, *target)) {
    RaiseCreateError(fileName, System::LastFailure(),
                     "Plik ma już nową treść, ale system nie potwierdził jej trwałego zapisu");
  }
}

void RemoveStaleTemporaryFiles(const std::string& fileName) {
  const std::optional<std::string> target = System::FinalPath(fileName);
  // Without a resolved path there is nothing to search, and the clean-up ends without an error.
  if (!target) {
    return;
  }
  const System::FolderAndName place = System::SplitPath(*target);
  System::ForEachEntry(place.folder, [&place](const std::string& entry) {
    if (IsTemporaryOf(entry, place.name)) {
      System::RemoveIfUnheld(place.folder, entry);
    }
  });
}

namespace System {

// The File owns what it is given: it closes the one it held first, and the destructor passes kNone
// to close without taking another.
void File::Reset(std::intptr_t native) {
  if (native_ != kNone) {
    Close(native_);
  }
  native_ = native;
}

}  // namespace System

}  // namespace FileAccess
