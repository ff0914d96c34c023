/*
 * Checks the two steps between a Windows command line and a file on this platform.
 * SplitCommandLine cuts the line into arguments by the quoting rules of Windows. MapProgramPath
 * turns a Windows program path into one here, with a drive letter becoming a folder beside the
 * running program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Modules.h"

namespace {

using Arguments = std::vector<std::string>;

// The first token follows a simpler rule than the rest: in it a backslash does not escape a quote,
// so "C:\a\\b\" ends at its second quote with the backslashes kept. In later ones x\\"y z" gives x
// and one backslash, then an opening quote, then y z.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
  const struct {
    const char* name;
    std::string line;
    Arguments expected;
  } cases[] = {
      {"the program's own call",
       R"("C:\Program Files\Internet Explorer\iexplore.exe" about:blank)",
       {R"(C:\Program Files\Internet Explorer\iexplore.exe)", "about:blank"}},
      {"an unquoted program ends at a blank", R"(C:\bin\a.exe x y)", {R"(C:\bin\a.exe)", "x", "y"}},
      {"backslashes in a quoted program stand as they are",
       R"("C:\a\\b\" x)",
       {R"(C:\a\\b\)", "x"}},
      {"runs of blanks and tabs separate once", "a.exe  x\t\ty ", {"a.exe", "x", "y"}},
      {"quotes group blanks into one argument", R"(a.exe "x y" z)", {"a.exe", "x y", "z"}},
      {"an empty quoted argument counts", R"(a.exe "" z)", {"a.exe", "", "z"}},
      {"2n backslashes before a quote give n and quote",
       R"(a.exe x\\"y z")",
       {"a.exe", R"(x\y z)"}},
      {"2n+1 backslashes before a quote give n and a literal quote",
       R"(a.exe x\\\"y)",
       {"a.exe", R"(x\"y)"}},
      {"backslashes not before a quote stand as they are",
       R"(a.exe C:\x\\y)",
       {"a.exe", R"(C:\x\\y)"}},
      {"two quotes inside quotes are a quote", R"(a.exe "x""y")", {"a.exe", R"(x"y)"}},
      {"an unclosed quote runs to the end", R"(a.exe "x y)", {"a.exe", "x y"}},
      {"no program", "", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommandLine(c.line), c.expected);
  }
}

TEST(MapProgramPath, DrivesAreFoldersBesideTheProgram) {
  // Expected paths are built from the running program's folder, since drives are mapped relative
  // to that and not to the current directory.
  const std::string beside =
      std::filesystem::path(GetModuleFileName(nullptr)).parent_path().string() + "/";
  const struct {
    const char* name;
    std::string path;
    std::string expected;
  } cases[] = {
      {"drive C", R"(C:\Program Files\IE\iexplore.exe)",
       beside + "drive_c/Program Files/IE/iexplore.exe"},
      {"a drive in lower case", R"(d:\x.exe)", beside + "drive_d/x.exe"},
      {"a drive without a backslash", "C:x.exe", beside + "drive_c/x.exe"},
      {"no drive: backslashes become slashes", R"(bin\x.exe)", "bin/x.exe"},
      {"a path of this platform stays", "/usr/bin/env", "/usr/bin/env"},
      {"a colon that is no drive", "1:x", "1:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a letter before the colon makes a drive, so 1:x passes through unchanged.
    EXPECT_EQ(MapProgramPath(c.path), c.expected);
  }
}

}  // namespace
