#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The operating system's side of the text-file load and save. The save's sequence and the
// temporary files' naming are shared; each platform gives the system calls (System
// below). Only this library's sources use it (store/ is a private include folder of vcl);
// the system's own code sees TStringList, FileExists and DirectoryExists.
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

// Temporary files are named "<file>.<hex>.tmp", with one to sixteen lower-case hexadecimal
// digits: the name for the number, and whether a folder's entry is one of the file's.
std::string TemporaryName(const std::string& target, std::uint64_t number);
bool IsTemporaryOf(std::string_view entry, std::string_view baseName);

// Reads the whole of a regular file. Never blocks on a pipe or a device: anything but a
// regular file raises at once. Raises EFOpenError naming the file and the reason.
FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding);

// Replaces the file's content with the bytes, at once: a crash, a kill or a full disk
// leaves either the old content or the new, never part of either. The new content goes
// to a temporary file beside the old one, reaches the disk, and is renamed over it while
// still held open, so that no other process's clean-up can take it first. A symbolic link
// is followed, so that the file it points to is replaced and the link stays. A file this
// process may not write, and anything at the path that is not a regular file, raise
// before anything is written. Raises EFCreateError naming the file, the reason, and
// whether the old content is still there.
//
// What the new content keeps of the old file differs by platform. Linux: its permission
// bits and, where this process may give them, its owner and group; a dangling link is
// written through, creating its target. Windows: its attributes (hidden, archive, ...);
// its access list is not copied, the new file takes the folder's inherited one, as any
// new file there does; a dangling link is replaced by the file.
void ReplaceFile(const std::string& fileName, const char* data, std::size_t size);

// Removes the temporary files that an interrupted ReplaceFile of this file left beside
// it: only files of its own naming, and none that a running save still holds. Works
// whether or not the file itself exists.
void RemoveStaleTemporaryFiles(const std::string& fileName);

// The system calls each platform gives the shared sequence. Paths are UTF-8. A call that
// fails returns false (or nothing), and LastFailure() then tells why, until the next call.
namespace System {

// A file open for the platform's calls (a descriptor, a handle), closed when it goes.
class File {
 public:
  static constexpr std::intptr_t kNone = -1;

  File() = default;
  explicit File(std::intptr_t native) : native_(native) {}
  ~File() { Reset(kNone); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return native_ != kNone; }
  std::intptr_t Native() const { return native_; }
  // Closes what is open and holds the new one.
  void Reset(std::intptr_t native);

 private:
  std::intptr_t native_ = kNone;
};

// Why the last call failed, as a short Polish phrase without a full stop.
std::string LastFailure();

void Close(std::intptr_t native);

// The file a path finally names, links followed; the path the links lead to when nothing
// is there yet.
std::optional<std::string> FinalPath(const std::string& fileName);

// The folder of a path and the entry's name in it.
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName SplitPath(const std::string& path);

// Whether a file is at the target. Raises EFCreateError naming fileName when something
// there may not be replaced: not a regular file, or a file this process may not write.
bool CheckReplaceable(const std::string& fileName, const std::string& target);

enum class Creation { kCreated, kNameTaken, kFailed };
// Creates a new, empty file at the path, only if nothing is there, open for writing and
// for the rename; and holds it so that RemoveIfUnheld in any process leaves it alone.
// kNameTaken when something has the name, or had it when the hold was taken (the file
// made is then closed and no longer at the path). The usual permissions for a new file
// apply to it.
Creation CreateHeld(const std::string& path, File& file);

// Gives the new file what it keeps of the old one at the target (see ReplaceFile).
bool KeepWhatTheOldFileHad(File& file, const std::string& target);

// Writes all the bytes at the file's current position.
bool WriteAll(File& file, const char* data, std::size_t size);

// Returns once the file's content has reached the disk.
bool Flush(File& file);

// Renames the open file, now at path, over the target, in one step: the target holds the
// old content or the new, never neither.
bool RenameOver(File& file, const std::string& path, const std::string& target);

// Makes the rename itself durable, the file still open.
bool MakeRenameDurable(File& file, const std::string& target);

// Removes the file, still at path, and closes it; the folder is left as before the save.
void Discard(File& file, const std::string& path);

// Calls onEntry with the name of every entry of the folder.
void ForEachEntry(const std::string& folder,
                  const std::function<void(const std::string&)>& onEntry);

// Removes the regular file of that name in the folder unless some save holds it.
void RemoveIfUnheld(const std::string& folder, const std::string& name);

}  // namespace System

}  // namespace FileAccess
