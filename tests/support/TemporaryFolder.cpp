/*
 * Creates a uniquely named folder and holds its path until the destructor removes it, with names
 * passing between UTF-8 strings and filesystem paths through two helpers.
 */
#include "TemporaryFolder.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace {

std::filesystem::path FromUtf8(const std::string& text) {
  return std::u8string(text.begin(), text.end());
}

std::string ToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& namePrefix) {
  std::random_device random;
  // create_directory returns false when a folder of that name already exists, so another number is
  // drawn; other failures throw and end the loop.
  do {
    path_ = std::filesystem::temp_directory_path() /
            FromUtf8(namePrefix + "-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

TemporaryFolder::~TemporaryFolder() {
  // With an error_code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::PathOf(const std::string& name) const {
  return ToUtf8(path_ / FromUtf8(name));
}

std::vector<std::string> TemporaryFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(ToUtf8(entry.path().filename()));
  }
  // directory_iterator promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}
