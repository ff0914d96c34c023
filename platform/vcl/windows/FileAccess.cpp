#include "FileAccess.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "SysUtils.h"
#include "WideText.h"
#include "WindowsApi.h"

// <windows.h> makes ReplaceFile a macro for ReplaceFileA, which would rename the function
// defined here away from the one TStringList calls. The system's ReplaceFile is not used.
#undef ReplaceFile

// The Windows side of the store's file access. The system's paths are UTF-8 (its ANSI
// text); every call here takes them as UTF-16, so that no character of a path is lost
// whatever the code page.

using FileAccess::RaiseCreateError;
using FileAccess::RaiseOpenError;
using FileAccess::System::File;

namespace {

// Why a call failed, in words a user can act on.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "brak miejsca na dysku";
    case ERROR_ACCESS_DENIED:
      return "brak uprawnień";
    case ERROR_WRITE_PROTECT:
      return "nośnik jest chroniony przed zapisem";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "nie ma takiego pliku ani folderu";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "plik jest używany przez inny program";
    case ERROR_FILENAME_EXCED_RANGE:
      return "ścieżka jest za długa";
    case ERROR_INVALID_NAME:
      return "nieprawidłowa nazwa pliku";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "zbyt wiele otwartych plików";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "brak pamięci";
    case ERROR_FILE_TOO_LARGE:
      return "plik jest za duży";
    default:
      return "błąd systemu nr " + IntToStr(error);
  }
}

const char* const kReadOnlyReason = "plik jest tylko do odczytu";
const char* const kFolderReason = "w miejscu pliku jest folder";
const char* const kNotRegularReason = "to nie jest zwykły plik";

HANDLE Native(const File& file) {
  return reinterpret_cast<HANDLE>(file.Native());
}

std::intptr_t FromNative(HANDLE handle) {
  return handle == nullptr ? File::kNone : reinterpret_cast<std::intptr_t>(handle);
}

// Makes the call again for a while as long as it fails because another process has the
// file open (a sharing violation, or the given error): another Kafran's load or save,
// which lasts moments. Returns whether it finally succeeded, the last error kept.
template <typename Call>
bool WhileInUse(const Call& call, DWORD alsoInUse = ERROR_SHARING_VIOLATION) {
  constexpr int kAttempts = 200;
  for (int attempt = 1;; ++attempt) {
    if (call()) {
      return true;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != alsoInUse) || attempt == kAttempts) {
      return false;
    }
    Sleep(10);
    SetLastError(error);
  }
}

}  // namespace

namespace FileAccess {

FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding) {
  const std::wstring path = ToWide(fileName);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RaiseOpenError(fileName, kFolderReason);
  }
  const File file(FromNative(CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file.IsOpen()) {
    RaiseOpenError(fileName, Reason(GetLastError()));
  }
  // A device (NUL, CON, COM1, a pipe) would never end or would block.
  if (GetFileType(Native(file)) != FILE_TYPE_DISK) {
    RaiseOpenError(fileName, kNotRegularReason);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Native(file), &size)) {
    RaiseOpenError(fileName, Reason(GetLastError()));
  }
  const auto expected = static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0));
  return ReadUntilEnd(expected, padding, [&](char* into, std::size_t room) {
    DWORD got = 0;
    if (!ReadFile(Native(file), into, static_cast<DWORD>(std::min<std::size_t>(room, 1U << 30)),
                  &got, nullptr)) {
      RaiseOpenError(fileName, Reason(GetLastError()));
    }
    return static_cast<std::size_t>(got);
  });
}

namespace System {

std::string LastFailure() {
  return Reason(GetLastError());
}

void Close(std::intptr_t native) {
  CloseHandle(reinterpret_cast<HANDLE>(native));
}

std::optional<std::string> FinalPath(const std::string& fileName) {
  // Symbolic links and junctions are followed by opening the path, so that the file they
  // point to is replaced and the link stays.
  const std::wstring path = ToWide(fileName);
  const File file(FromNative(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!file.IsOpen()) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) {
      return fileName;
    }
    return std::nullopt;
  }
  // A device has no path on a disk; CheckReplaceable refuses it.
  if (GetFileType(Native(file)) != FILE_TYPE_DISK) {
    return fileName;
  }
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(Native(file), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length == 0) {
      return std::nullopt;
    }
    if (length < final.size()) {
      final.resize(length);
      return FromWide(final);
    }
    final.resize(length);
  }
}

FolderAndName SplitPath(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    return {".", path};
  }
  return {path.substr(0, separator), path.substr(separator + 1)};
}

bool CheckReplaceable(const std::string& fileName, const std::string& target) {
  const std::wstring path = ToWide(target);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) {
      return false;
    }
    RaiseCreateError(fileName, LastFailure());
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RaiseCreateError(fileName, kFolderReason);
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    RaiseCreateError(fileName, kReadOnlyReason);
  }
  // The rename would replace a file that this process may not write (its access list says
  // so, or it is a device); refuse as writing into it would.
  File old;
  if (!WhileInUse([&] {
        old.Reset(FromNative(CreateFileW(path.c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
        return old.IsOpen();
      })) {
    RaiseCreateError(fileName, LastFailure());
  }
  if (GetFileType(Native(old)) != FILE_TYPE_DISK) {
    RaiseCreateError(fileName, kNotRegularReason);
  }
  return true;
}

Creation CreateHeld(const std::string& path, File& file) {
  // Shared for reading only, so that no other process can delete, rename or write it while
  // it is held, but loads can read it once it has been renamed into place; DELETE lets the
  // save rename or remove it through the handle.
  file.Reset(FromNative(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (file.IsOpen()) {
    return Creation::kCreated;
  }
  return GetLastError() == ERROR_FILE_EXISTS ? Creation::kNameTaken : Creation::kFailed;
}

bool KeepWhatTheOldFileHad(File& file, const std::string& target) {
  const DWORD attributes = GetFileAttributesW(ToWide(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Gone since it was checked: there is nothing left to keep.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  // Times left at zero stay as they are.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes;
  return SetFileInformationByHandle(Native(file), FileBasicInfo, &basic, sizeof basic) != 0;
}

bool WriteAll(File& file, const char* data, std::size_t size) {
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  while (size != 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!WriteFile(Native(file), data, chunk, &written, nullptr)) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool Flush(File& file) {
  return FlushFileBuffers(Native(file)) != 0;
}

bool RenameOver(File& file, const std::string&, const std::string& target) {
  // Renamed through the handle, which stays open: MoveFileExW would need it closed first.
  const std::wstring name = ToWide(target);
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, name.data(), nameBytes);
  // Windows refuses to replace a file while anyone has it open, even with sharing: another
  // Kafran's load or save of it, which lasts moments.
  return WhileInUse(
      [&] {
        return SetFileInformationByHandle(Native(file), FileRenameInfo, rename,
                                          static_cast<DWORD>(buffer.size())) != 0;
      },
      ERROR_ACCESS_DENIED);
}

bool MakeRenameDurable(File& file, const std::string&) {
  // Windows cannot flush a folder; flushing the renamed file commits its metadata too.
  return FlushFileBuffers(Native(file)) != 0;
}

void Discard(File& file, const std::string&) {
  // Nobody else can open the file to delete it by name, this process included.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(Native(file), FileDispositionInfo, &disposition, sizeof disposition);
  file.Reset(File::kNone);
}

void ForEachEntry(const std::string& folder,
                  const std::function<void(const std::string&)>& onEntry) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(ToWide(folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    onEntry(FromWide(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

void RemoveIfUnheld(const std::string& folder, const std::string& name) {
  // A save in progress holds its file open without sharing its deletion, so the delete fails
  // there and takes only what a killed save left behind; DeleteFileW takes no folder.
  DeleteFileW(ToWide(folder + "\\" + name).c_str());
}

}  // namespace System

}  // namespace FileAccess

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A path that cannot be looked into may well hold a file: it counts as one, so that
  // nobody takes it for a missing file and writes over it.
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
