#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// The operating system's side of the text-file load and save, one implementation per
// platform. Only this folder's sources use it; the system's own code sees TStringList,
// FileExists and DirectoryExists.
namespace FileAccess {

// A file's bytes in a buffer of capacity bytes, followed by padding zero bytes.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// The errors of a load and of a save: EFOpenError and EFCreateError naming the file and
// the reason, and for a save what became of the old content.
[[noreturn]] void RaiseOpenError(const std::string& fileName, const std::string& reason);
[[noreturn]] void RaiseCreateError(const std::string& fileName, const std::string& reason,
                                   const char* outcome = "Plik nie został zmieniony");

// Reads into a buffer until readSome, given where to put bytes and how many fit, returns
// 0; the buffer starts at the expected size with room to spare and doubles as needed, since
// a file may grow while it is read. readSome raises on failure. Shared by both platforms'
// ReadWholeFile.
FileBytes ReadUntilEnd(std::size_t expected, std::size_t padding,
                       const std::function<std::size_t(char* into, std::size_t room)>& readSome);

// Reads the whole of a regular file. Never blocks on a pipe or a device: anything but a
// regular file raises at once. Raises EFOpenError naming the file and the reason.
FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding);

// Replaces the file's content with the bytes, at once: a crash, a kill or a full disk
// leaves either the old content or the new, never part of either. A symbolic link is
// followed, so that the file it points to is replaced and the link stays. The new
// content keeps the file's permissions and, where allowed, its owner. A file this
// process may not write, and anything at the path that is not a regular file, raise
// before anything is written. Raises EFCreateError naming the file, the reason, and
// whether the old content is still there.
void ReplaceFile(const std::string& fileName, const char* data, std::size_t size);

// Removes the temporary files that an interrupted ReplaceFile of this file left beside
// it: only files of its own naming, and none that a running save still holds.
void RemoveStaleTemporaryFiles(const std::string& fileName);

}  // namespace FileAccess
