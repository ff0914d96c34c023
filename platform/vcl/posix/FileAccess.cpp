#include "FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

#include "PosixErrorText.h"
#include "SysUtils.h"

using FileAccess::RaiseCreateError;
using FileAccess::RaiseOpenError;

namespace {

// Linux gives up on a path after 40 links; so does this.
constexpr int kMaximumLinks = 40;

std::string Reason(int error) {
  return PosixErrorText(error);
}

// What a path names when it is not a regular file.
std::string NotRegularReason(mode_t mode) {
  return S_ISDIR(mode) ? "w miejscu pliku jest folder" : "to nie jest zwykły plik";
}

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return descriptor_; }

  // Closes now, reporting whether the close succeeded: a close can be the first to learn
  // that written data did not reach the file.
  bool Close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// The file a path finally names: symbolic links followed, a dangling one included (its
// target is where a new file goes). Returns the reason when the links cannot be followed.
std::optional<std::string> FollowLinks(std::string path, std::string& reason) {
  for (int link = 0; link <= kMaximumLinks; ++link) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) {
        return path;
      }
      reason = Reason(errno);
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
    }
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      // A link that changed while it was read: read it again.
      reason = Reason(length < 0 ? errno : EIO);
      if (length < 0) {
        return std::nullopt;
      }
      continue;
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) {
      path = std::move(target);
    } else {
      path = FolderOf(path).append("/").append(target);
    }
  }
  reason = Reason(ELOOP);
  return std::nullopt;
}

// Temporary files are named "<file>.<hex>.tmp": whether an entry of the folder is one of
// the given file's.
bool IsTemporaryOf(std::string_view entry, std::string_view baseName) {
  constexpr std::string_view kTemporarySuffix = ".tmp";
  if (entry.size() <= baseName.size() + 1 + kTemporarySuffix.size() ||
      !entry.starts_with(baseName) || entry[baseName.size()] != '.' ||
      !entry.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view hex = entry.substr(
      baseName.size() + 1, entry.size() - baseName.size() - 1 - kTemporarySuffix.size());
  return hex.size() <= 16 && std::all_of(hex.begin(), hex.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Creates a new file beside the target, exclusively, under a name nobody else uses, and
// holds a lock on it for as long as it is open, so that a clean-up in another process
// leaves it alone. The usual mode 0666 less the umask applies to it. Returns -1 with
// errno set when it cannot.
int CreateBeside(const std::string& fileName, std::string& temporaryName) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    const auto end = std::to_chars(suffix, suffix + sizeof suffix, random(), 16).ptr;
    temporaryName = fileName + "." + std::string(suffix, end) + ".tmp";
    const int descriptor =
        open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) {
      continue;
    }
    if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0) {
      return -1;
    }
    // A clean-up may have taken the file between its creation and the lock: then the
    // name no longer leads to it, and another name is tried.
    struct stat held {};
    struct stat named {};
    if (fstat(descriptor, &held) == 0 && stat(temporaryName.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      return descriptor;
    }
    close(descriptor);
  }
  errno = EEXIST;
  return -1;
}

// Gives the new file the owner and permissions of the file it replaces. The owner only
// where this process may give it; the permissions after it, since a change of owner can
// clear the set-id bits.
bool KeepOwnerAndPermissions(int descriptor, const struct stat& old) {
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    return false;
  }
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  // Linux writes at most about 2 GiB at once.
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  while (size != 0) {
    const ssize_t written = write(descriptor, data, std::min(size, kLargestWrite));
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

// Makes a rename in the folder durable. A file system that cannot sync a folder says
// EINVAL; its rename is then as durable as it gets.
bool SyncFolder(const std::string& folder) {
  Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Get() >= 0 && (fsync(directory.Get()) == 0 || errno == EINVAL);
}

}  // namespace

namespace FileAccess {

FileBytes ReadWholeFile(const std::string& fileName, std::size_t padding) {
  // Without O_NONBLOCK a FIFO would block the open until a writer came.
  Descriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
    RaiseOpenError(fileName, Reason(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    RaiseOpenError(fileName, NotRegularReason(status.st_mode));
  }
  const auto expected = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  return ReadUntilEnd(expected, padding, [&](char* into, std::size_t room) {
    for (;;) {
      const ssize_t got = read(file.Get(), into, room);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        RaiseOpenError(fileName, Reason(errno));
      }
    }
  });
}

void ReplaceFile(const std::string& fileName, const char* data, std::size_t size) {
  std::string reason;
  const std::optional<std::string> target = FollowLinks(fileName, reason);
  if (!target) {
    RaiseCreateError(fileName, reason);
  }
  struct stat old {};
  const bool exists = stat(target->c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    RaiseCreateError(fileName, Reason(errno));
  }
  if (exists && !S_ISREG(old.st_mode)) {
    RaiseCreateError(fileName, NotRegularReason(old.st_mode));
  }
  // The rename would replace a file that this process may not write; refuse as writing
  // into it would.
  if (exists && faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
    RaiseCreateError(fileName, Reason(errno));
  }
  RemoveStaleTemporaryFiles(*target);

  std::string temporaryName;
  Descriptor temporary(CreateBeside(*target, temporaryName));
  if (temporary.Get() < 0) {
    RaiseCreateError(fileName, Reason(errno));
  }
  const bool written = (!exists || KeepOwnerAndPermissions(temporary.Get(), old)) &&
                       WriteAll(temporary.Get(), data, size) && fsync(temporary.Get()) == 0;
  const int writeError = errno;
  if (!written || !temporary.Close() || rename(temporaryName.c_str(), target->c_str()) != 0) {
    const int error = written ? errno : writeError;
    unlink(temporaryName.c_str());
    RaiseCreateError(fileName, Reason(error));
  }
  if (!SyncFolder(FolderOf(*target))) {
    RaiseCreateError(fileName, Reason(errno),
                     "Plik ma już nową treść, ale system nie potwierdził jej trwałego zapisu");
  }
}

void RemoveStaleTemporaryFiles(const std::string& fileName) {
  std::string reason;
  const std::optional<std::string> target = FollowLinks(fileName, reason);
  if (!target) {
    return;
  }
  const std::string folder = FolderOf(*target);
  const std::string baseName = target->substr(target->rfind('/') + 1);
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    if (!IsTemporaryOf(entry->d_name, baseName)) {
      continue;
    }
    // A save in progress holds its lock; a file whose lock can be had is left over
    // from a save that was killed.
    Descriptor stale(
        openat(dirfd(directory), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (stale.Get() >= 0 && fstat(stale.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        flock(stale.Get(), LOCK_EX | LOCK_NB) == 0) {
      unlinkat(dirfd(directory), entry->d_name, 0);
    }
  }
  closedir(directory);
}

}  // namespace FileAccess

bool FileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
