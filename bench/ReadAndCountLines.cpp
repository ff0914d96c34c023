/*
 * Sizes one buffer by fstat, fills it through read and counts newlines only in the bytes received.
 */
#include "ReadAndCountLines.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>

void ReadAndCountLines(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  fstat(descriptor, &status);
  const auto size = static_cast<std::size_t>(status.st_size);
  // Left uninitialised, so the floor's time includes no zeroing pass.
  auto bytes = std::make_unique_for_overwrite<char[]>(size);
  std::size_t got = 0;
  // One read may return fewer bytes than asked.
  while (got < size) {
    const ssize_t now = read(descriptor, bytes.get() + got, size - got);
    if (now <= 0) {
      break;
    }
    got += static_cast<std::size_t>(now);
  }
  close(descriptor);
  // Keeps the otherwise unused count from being optimised away.
  benchmark::DoNotOptimize(std::count(bytes.get(), bytes.get() + got, '\n'));
}
