#include "FileAccess.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

#include "SysUtils.h"
#include "WindowsApi.h"

// <windows.h> makes ReplaceFile a macro for ReplaceFileA, which would rename the function
// defined here away from the one TStringList calls. The system's ReplaceFile is not used.
#undef ReplaceFile

// The Windows side of the store's file access. The system's paths are UTF-8 (its ANSI
// text); every call here takes them as UTF-16, so that no character of a path is lost
// whatever the code page.

using FileAccess::RaiseCreateError;
using FileAccess::RaiseOpenError;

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

// The path as UTF-16; bytes that are not UTF-8 become U+FFFD and so name no file.
std::wstring Wide(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

  // Closes now, reporting whether the close succeeded.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

std::size_t LastSeparator(std::wstring_view path) {
  return path.find_last_of(L"\\/");
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

// The file a path finally names, symbolic links and junctions followed, so that the file
// they point to is replaced and the link stays; the path itself when nothing is there
// yet. Returns nothing with the reason when the path cannot be opened to ask.
std::optional<std::wstring> FinalPath(const std::wstring& path, DWORD& error) {
  Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) {
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      return path;
    }
    return std::nullopt;
  }
  // A device has no path on a disk; the caller refuses it.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    return path;
  }
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length == 0) {
      error = GetLastError();
      return std::nullopt;
    }
    if (length < final.size()) {
      final.resize(length);
      return final;
    }
    final.resize(length);
  }
}

// Temporary files are named "<file>.<hex>.tmp": whether an entry of the folder is one of
// the given file's.
bool IsTemporaryOf(std::wstring_view entry, std::wstring_view baseName) {
  constexpr std::wstring_view kTemporarySuffix = L".tmp";
  if (entry.size() <= baseName.size() + 1 + kTemporarySuffix.size() ||
      !entry.starts_with(baseName) || entry[baseName.size()] != L'.' ||
      !entry.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::wstring_view hex = entry.substr(
      baseName.size() + 1, entry.size() - baseName.size() - 1 - kTemporarySuffix.size());
  return hex.size() <= 16 && std::all_of(hex.begin(), hex.end(), [](wchar_t c) {
           return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
         });
}

// Creates a new file beside the target, exclusively, under a name nobody else uses. It is
// open without sharing for as long as the save holds it, so that a clean-up in another
// process can neither open nor delete it.
HANDLE CreateBeside(const std::wstring& target, std::wstring& temporaryName) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L"%x", static_cast<unsigned>(random()));
    temporaryName = target + L"." + suffix + L".tmp";
    const HANDLE file = CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      continue;
    }
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  while (size != 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!WriteFile(file, data, chunk, &written, nullptr)) {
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

}  // namespace

namespace FileAccess {

FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding) {
  const std::wstring path = Wide(fileName);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RaiseOpenError(fileName, kFolderReason);
  }
  Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    RaiseOpenError(fileName, Reason(GetLastError()));
  }
  // A device (NUL, CON, COM1, a pipe) would never end or would block.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    RaiseOpenError(fileName, kNotRegularReason);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) {
    RaiseOpenError(fileName, Reason(GetLastError()));
  }
  const auto expected = static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0));
  return ReadUntilEnd(expected, padding, [&](char* into, std::size_t room) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), into, static_cast<DWORD>(std::min<std::size_t>(room, 1U << 30)), &got,
                  nullptr)) {
      RaiseOpenError(fileName, Reason(GetLastError()));
    }
    return static_cast<std::size_t>(got);
  });
}

void ReplaceFile(const std::string& fileName, const char* data, std::size_t size) {
  DWORD error = 0;
  const std::optional<std::wstring> target = FinalPath(Wide(fileName), error);
  if (!target) {
    RaiseCreateError(fileName, Reason(error));
  }
  const DWORD attributes = GetFileAttributesW(target->c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) {
    RaiseCreateError(fileName, Reason(GetLastError()));
  }
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RaiseCreateError(fileName, kFolderReason);
  }
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    RaiseCreateError(fileName, kReadOnlyReason);
  }
  if (exists) {
    // The rename would replace a file that this process may not write (its access list
    // says so, or it is a device); refuse as writing into it would.
    Handle old(CreateFileW(target->c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!old.Valid()) {
      RaiseCreateError(fileName, Reason(GetLastError()));
    }
    if (GetFileType(old.Get()) != FILE_TYPE_DISK) {
      RaiseCreateError(fileName, kNotRegularReason);
    }
  }
  RemoveStaleTemporaryFiles(fileName);

  std::wstring temporaryName;
  Handle temporary(CreateBeside(*target, temporaryName));
  if (!temporary.Valid()) {
    RaiseCreateError(fileName, Reason(GetLastError()));
  }
  const bool written = WriteAll(temporary.Get(), data, size) && FlushFileBuffers(temporary.Get());
  error = GetLastError();
  if (!written || !temporary.Close()) {
    error = written ? GetLastError() : error;
    DeleteFileW(temporaryName.c_str());
    RaiseCreateError(fileName, Reason(error));
  }
  // The file's own attributes (hidden, archive, ...) go over to the new content.
  if (exists) {
    SetFileAttributesW(temporaryName.c_str(), attributes);
  }
  // One rename: the old content or the new, never part of either; written through, so
  // that the rename has reached the disk when the call returns.
  if (!MoveFileExW(temporaryName.c_str(), target->c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(temporaryName.c_str());
    RaiseCreateError(fileName, Reason(error));
  }
}

void RemoveStaleTemporaryFiles(const std::string& fileName) {
  DWORD error = 0;
  const std::optional<std::wstring> target = FinalPath(Wide(fileName), error);
  if (!target) {
    return;
  }
  const std::size_t separator = LastSeparator(*target);
  const std::wstring baseName =
      separator == std::wstring::npos ? *target : target->substr(separator + 1);
  const std::wstring folder = FolderOf(*target);
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((folder + L"\\" + baseName + L".*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    // A save in progress holds its file open without sharing, so the delete fails there
    // and takes only what a killed save left behind.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsTemporaryOf(entry.cFileName, baseName)) {
      DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

}  // namespace FileAccess

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
