#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A new, empty folder of the test's own under the system's temporary folder, removed with
// everything in it when the object goes, so that a test that fails half-way leaves
// nothing behind and two runs at once never share one.
class TemporaryFolder {
 public:
  // The folder's name starts with the prefix (UTF-8) and ends in a random number.
  explicit TemporaryFolder(const std::string& namePrefix);
  ~TemporaryFolder();

  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The path of the entry in the folder, in UTF-8, as the class library takes paths.
  std::string PathOf(const std::string& name) const;

  // The names of the folder's entries, sorted, to see that nothing was left behind.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};
