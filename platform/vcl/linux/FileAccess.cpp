#include "FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PosixErrorText.h"
#include "SysUtils.h"

using FileAccess::RaiseCreateError;
using FileAccess::RaiseOpenError;
using FileAccess::System::File;

namespace {

// Linux gives up on a path after 40 links; so does this.
constexpr int kMaximumLinks = 40;

// What a path names when it is not a regular file.
std::string NotRegularReason(mode_t mode) {
  return S_ISDIR(mode) ? "w miejscu pliku jest folder" : "to nie jest zwykły plik";
}

int Descriptor(const File& file) {
  return static_cast<int>(file.Native());
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

std::string FolderOf(const std::string& path) {
  return FileAccess::System::SplitPath(path).folder;
}

}  // namespace

namespace FileAccess {

FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding) {
  // Without O_NONBLOCK a FIFO would block the open until a writer came.
  const File file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.IsOpen() || fstat(Descriptor(file), &status) != 0) {
    RaiseOpenError(fileName, PosixErrorText(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    RaiseOpenError(fileName, NotRegularReason(status.st_mode));
  }
  const auto expected = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  return ReadUntilEnd(expected, padding, [&](char* into, std::size_t room) {
    for (;;) {
      const ssize_t got = read(Descriptor(file), into, room);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        RaiseOpenError(fileName, PosixErrorText(errno));
      }
    }
  });
}

namespace System {

std::string LastFailure() {
  return PosixErrorText(errno);
}

void Close(std::intptr_t native) {
  close(static_cast<int>(native));
}

std::optional<std::string> FinalPath(const std::string& fileName) {
  std::string path = fileName;
  for (int link = 0; link <= kMaximumLinks; ++link) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) {
        return path;
      }
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
    }
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) >= target.size()) {
      // A link that changed while it was read: read it again.
      continue;
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) {
      path = std::move(target);
    } else {
      path = FolderOf(path).append("/").append(target);
    }
  }
  errno = ELOOP;
  return std::nullopt;
}

FolderAndName SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {".", path};
  }
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool CheckReplaceable(const std::string& fileName, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) {
    if (errno == ENOENT) {
      return false;
    }
    RaiseCreateError(fileName, PosixErrorText(errno));
  }
  if (!S_ISREG(old.st_mode)) {
    RaiseCreateError(fileName, NotRegularReason(old.st_mode));
  }
  // The rename would replace a file that this process may not write; refuse as writing
  // into it would.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    RaiseCreateError(fileName, PosixErrorText(errno));
  }
  return true;
}

Creation CreateHeld(const std::string& path, File& file) {
  file.Reset(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.IsOpen()) {
    return errno == EEXIST ? Creation::kNameTaken : Creation::kFailed;
  }
  if (flock(Descriptor(file), LOCK_EX) != 0) {
    const int error = errno;
    Discard(file, path);
    errno = error;
    return Creation::kFailed;
  }
  // A clean-up may have taken the file between its creation and the lock: then the name
  // no longer leads to it, and another name is tried.
  struct stat held {};
  struct stat named {};
  if (fstat(Descriptor(file), &held) != 0) {
    const int error = errno;
    Discard(file, path);
    errno = error;
    return Creation::kFailed;
  }
  if (stat(path.c_str(), &named) != 0 || !SameFile(held, named)) {
    file.Reset(File::kNone);
    return Creation::kNameTaken;
  }
  return Creation::kCreated;
}

bool KeepWhatTheOldFileHad(File& file, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) {
    // Gone since it was checked: there is nothing left to keep.
    return errno == ENOENT;
  }
  // The owner only where this process may give it; the permissions after it, since a
  // change of owner can clear the set-id bits.
  if (fchown(Descriptor(file), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    return false;
  }
  return fchmod(Descriptor(file), old.st_mode & 07777) == 0;
}

bool WriteAll(File& file, const char* data, std::size_t size) {
  // Linux writes at most about 2 GiB at once.
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  while (size != 0) {
    const ssize_t written = write(Descriptor(file), data, std::min(size, kLargestWrite));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool Flush(File& file) {
  return fsync(Descriptor(file)) == 0;
}

bool RenameOver(File&, const std::string& path, const std::string& target) {
  return rename(path.c_str(), target.c_str()) == 0;
}

bool MakeRenameDurable(File&, const std::string& target) {
  // A file system that cannot sync a folder says EINVAL; its rename is then as durable as
  // it gets.
  const File folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.IsOpen() && (fsync(Descriptor(folder)) == 0 || errno == EINVAL);
}

void Discard(File& file, const std::string& path) {
  unlink(path.c_str());
  file.Reset(File::kNone);
}

void ForEachEntry(const std::string& folder,
                  const std::function<void(const std::string&)>& onEntry) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    onEntry(entry->d_name);
  }
  closedir(directory);
}

void RemoveIfUnheld(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  const File stale(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat held {};
  if (!stale.IsOpen() || fstat(Descriptor(stale), &held) != 0 || !S_ISREG(held.st_mode) ||
      flock(Descriptor(stale), LOCK_EX | LOCK_NB) != 0) {
    return;
  }
  // The lock is free once a save has renamed its file into place and closed it; the name
  // must still lead to the file locked, or it is no longer a temporary file.
  struct stat named {};
  if (lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
    unlink(path.c_str());
  }
}

}  // namespace System

}  // namespace FileAccess

bool FileExists(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    return !S_ISDIR(status.st_mode);
  }
  // A path that cannot be looked into (a folder on the way that may not be entered, a
  // loop of links) may well hold a file: it counts as one, so that nobody takes it for a
  // missing file and writes over it.
  return errno != ENOENT && errno != ENOTDIR;
}

bool DirectoryExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
