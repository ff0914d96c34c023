#include "TStringList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Exceptions.h"
#include "SysUtils.h"

namespace {

constexpr char lineEnd[] = {'\r', '\n'};

// Zero bytes kept readable after a file's text while it is scanned, so that the scan may
// read sixteen bytes at a time up to the text's very end.
constexpr std::size_t scanPadding = 16;

constexpr std::size_t maximumLines = static_cast<std::size_t>(std::numeric_limits<int>::max());

std::string Quoted(const std::string& text) {
  return "„" + text + "”";
}

[[noreturn]] void RaiseOpenError(const std::string& fileName) {
  throw EFOpenError("Nie można odczytać pliku " + Quoted(fileName) + ".");
}

[[noreturn]] void RaiseCreateError(const std::string& fileName) {
  throw EFCreateError("Nie można zapisać pliku " + Quoted(fileName) + ".");
}

// A little room to grow, so that the first lines added after a load do not copy the
// whole buffer. Memory that is reserved but never touched costs no physical pages.
std::size_t WithRoomToGrow(std::size_t size) {
  return size + size / 16 + 4096;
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

struct Bytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// The whole content of a file, followed by scanPadding zero bytes.
Bytes ReadWholeFile(const std::string& fileName) {
  Descriptor file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
    RaiseOpenError(fileName);
  }
  Bytes bytes;
  // The size is only a hint: a file may grow while it is read, and some report none.
  bytes.capacity = WithRoomToGrow(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
  bytes.data = std::make_unique_for_overwrite<char[]>(bytes.capacity + scanPadding);
  for (;;) {
    if (bytes.size == bytes.capacity) {
      const std::size_t capacity = bytes.capacity * 2;
      auto data = std::make_unique_for_overwrite<char[]>(capacity + scanPadding);
      std::memcpy(data.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(data);
      bytes.capacity = capacity;
    }
    const ssize_t got =
        read(file.Get(), bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      RaiseOpenError(fileName);
    }
    if (got == 0) {
      break;
    }
    bytes.size += static_cast<std::size_t>(got);
  }
  std::memset(bytes.data.get() + bytes.size, 0, scanPadding);
  return bytes;
}

#if defined(__SSE2__)

struct BlockMasks {
  unsigned carriageReturns;
  unsigned lineFeeds;
  unsigned nuls;
};

// Which of the sixteen bytes at the position are CR, LF and NUL, one bit per byte, for
// the bytes before the text's end.
BlockMasks ScanBlock(const char* text, std::size_t position, std::size_t size) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + position));
  const unsigned valid = size - position >= 16 ? 0xFFFFu : (1u << (size - position)) - 1;
  const auto mask = [&bytes, valid](char wanted) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(wanted)))) &
           valid;
  };
  return {mask('\r'), mask('\n'), mask('\0')};
}

// The number of lines when the text is in the form this list keeps, every line ending in
// CR LF and no NUL; nothing when it is not. That is the form every file this list writes
// has, so it is worth checking sixteen bytes at a time.
std::optional<std::size_t> CountCrLfLines(const char* text, std::size_t size) {
  if (size != 0 && (size < 2 || text[size - 2] != '\r' || text[size - 1] != '\n')) {
    return std::nullopt;
  }
  std::size_t lines = 0;
  unsigned carriageReturnBefore = 0;
  for (std::size_t position = 0; position < size; position += 16) {
    const BlockMasks masks = ScanBlock(text, position, size);
    // Each LF must follow a CR and each CR precede an LF, the pair possibly split
    // between two blocks.
    const unsigned shiftedReturns = ((masks.carriageReturns << 1) | carriageReturnBefore) & 0xFFFFu;
    if (masks.nuls != 0 || shiftedReturns != masks.lineFeeds) {
      return std::nullopt;
    }
    carriageReturnBefore = masks.carriageReturns >> 15;
    lines += static_cast<std::size_t>(__builtin_popcount(masks.lineFeeds));
  }
  return lines;
}

// Appends where each line after the first begins: one byte past each LF.
void IndexCrLfLines(const char* text, std::size_t size, std::vector<std::size_t>& starts) {
  for (std::size_t position = 0; position < size; position += 16) {
    for (unsigned lineFeeds = ScanBlock(text, position, size).lineFeeds; lineFeeds != 0;
         lineFeeds &= lineFeeds - 1) {
      starts.push_back(position + static_cast<std::size_t>(__builtin_ctz(lineFeeds)) + 1);
    }
  }
}

#else

// Without SSE2 every text is read byte by byte.
std::optional<std::size_t> CountCrLfLines(const char*, std::size_t) {
  return std::nullopt;
}
void IndexCrLfLines(const char*, std::size_t, std::vector<std::size_t>&) {}

#endif

// Calls onLine(begin, length) for every line of the text, whose lines end at CR, at LF or
// at CR LF.
template <typename OnLine>
void ForEachLine(const char* text, std::size_t size, const OnLine& onLine) {
  std::size_t begin = 0;
  for (std::size_t position = 0; position < size; ++position) {
    const char byte = text[position];
    if (byte != '\r' && byte != '\n') {
      continue;
    }
    onLine(begin, position - begin);
    if (byte == '\r' && position + 1 < size && text[position + 1] == '\n') {
      ++position;
    }
    begin = position + 1;
  }
  if (begin < size) {
    onLine(begin, size - begin);
  }
}

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// Creates a new file beside the target, exclusively, under a name nobody else uses.
// The usual mode 0666 less the umask applies to it. Returns -1 when it cannot.
int CreateBeside(const std::string& fileName, std::string& temporaryName) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    const auto end = std::to_chars(suffix, suffix + sizeof suffix, random(), 16).ptr;
    temporaryName = fileName + "." + std::string(suffix, end) + ".tmp";
    const int descriptor =
        open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  return -1;
}

// Gives the new file the permissions of the file it replaces, if there is one.
bool KeepPermissions(int descriptor, const std::string& fileName) {
  struct stat status {};
  if (stat(fileName.c_str(), &status) != 0) {
    return errno == ENOENT;
  }
  return !S_ISREG(status.st_mode) || fchmod(descriptor, status.st_mode & 07777) == 0;
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  // Linux writes at most about 2 GiB at once.
  constexpr std::size_t largestWrite = std::size_t{1} << 30;
  while (size != 0) {
    const ssize_t written = write(descriptor, data, std::min(size, largestWrite));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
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

TStringList::TStringList() : starts_(1, 0) {}

void TStringList::RaiseIndexError(std::int64_t index) {
  throw EStringListError("Indeks listy poza zakresem (" + IntToStr(index) + ").");
}

void TStringList::Add(std::string_view text) {
  if (static_cast<std::size_t>(Count()) == maximumLines) {
    throw EStringListError("Lista nie pomieści więcej niż " + IntToStr(Count()) + " wierszy.");
  }
  const std::size_t size = size_ + text.size() + lineEndSize;
  if (size > capacity_) {
    Reserve(std::max(size, capacity_ + capacity_ / 2));
  }
  starts_.push_back(size);
  std::copy(text.begin(), text.end(), text_.get() + size_);
  std::copy(std::begin(lineEnd), std::end(lineEnd), text_.get() + size_ + text.size());
  size_ = size;
}

void TStringList::Delete(int index) {
  Delete(index, 1);
}

void TStringList::Delete(int index, int count) {
  if (index < 0 || index > Count()) {
    RaiseIndexError(index);
  }
  if (count < 0) {
    throw EStringListError("Nie można usunąć ujemnej liczby wierszy (" + IntToStr(count) + ").");
  }
  const std::int64_t end = std::int64_t{index} + count;
  if (end > Count()) {
    RaiseIndexError(end - 1);
  }
  if (count == 0) {
    return;
  }
  const auto first = static_cast<std::size_t>(index);
  const auto last = static_cast<std::size_t>(end);
  const std::size_t removed = starts_[last] - starts_[first];
  std::memmove(text_.get() + starts_[first], text_.get() + starts_[last], size_ - starts_[last]);
  size_ -= removed;
  for (std::size_t line = last; line < starts_.size(); ++line) {
    starts_[line - (last - first)] = starts_[line] - removed;
  }
  starts_.resize(starts_.size() - (last - first));
}

void TStringList::Clear() {
  text_.reset();
  size_ = 0;
  capacity_ = 0;
  starts_ = std::vector<std::size_t>(1, 0);
}

void TStringList::LoadFromFile(const std::string& fileName) {
  Bytes file = ReadWholeFile(fileName);
  std::vector<std::size_t> starts;
  if (const std::optional<std::size_t> crLfLines = CountCrLfLines(file.data.get(), file.size)) {
    if (*crLfLines > maximumLines) {
      RaiseOpenError(fileName);
    }
    starts.reserve(WithRoomToGrow(*crLfLines + 1));
    starts.push_back(0);
    IndexCrLfLines(file.data.get(), file.size, starts);
  } else {
    // Any other form is copied line by line into the form the list keeps.
    const char* text = file.data.get();
    const void* nul = std::memchr(text, '\0', file.size);
    const std::size_t textSize =
        nul == nullptr ? file.size : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    std::size_t lines = 0;
    std::size_t size = 0;
    ForEachLine(text, textSize, [&lines, &size](std::size_t, std::size_t length) {
      ++lines;
      size += length + lineEndSize;
    });
    if (lines > maximumLines) {
      RaiseOpenError(fileName);
    }
    Bytes kept;
    kept.capacity = WithRoomToGrow(size);
    kept.data = std::make_unique_for_overwrite<char[]>(kept.capacity);
    starts.reserve(WithRoomToGrow(lines + 1));
    starts.push_back(0);
    ForEachLine(text, textSize, [&kept, &starts, text](std::size_t begin, std::size_t length) {
      char* end = std::copy(text + begin, text + begin + length, kept.data.get() + kept.size);
      std::copy(std::begin(lineEnd), std::end(lineEnd), end);
      kept.size += length + lineEndSize;
      starts.push_back(kept.size);
    });
    file = std::move(kept);
  }
  text_ = std::move(file.data);
  size_ = file.size;
  capacity_ = file.capacity;
  starts_ = std::move(starts);
}

void TStringList::SaveToFile(const std::string& fileName) const {
  std::string temporaryName;
  Descriptor temporary(CreateBeside(fileName, temporaryName));
  if (temporary.Get() < 0) {
    RaiseCreateError(fileName);
  }
  const bool written = KeepPermissions(temporary.Get(), fileName) &&
                       WriteAll(temporary.Get(), text_.get(), size_) && fsync(temporary.Get()) == 0;
  if (!temporary.Close() || !written || rename(temporaryName.c_str(), fileName.c_str()) != 0) {
    unlink(temporaryName.c_str());
    RaiseCreateError(fileName);
  }
  if (!SyncFolder(FolderOf(fileName))) {
    RaiseCreateError(fileName);
  }
}

void TStringList::Reserve(std::size_t capacity) {
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy(text_.get(), text_.get() + size_, text.get());
  text_ = std::move(text);
  capacity_ = capacity;
}
