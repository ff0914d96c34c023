#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CapturedError.h"
#include "FileBytes.h"
#include "TStringList.h"
#include "TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

Lines ContentOf(const TStringList& list) {
  Lines lines;
  for (int index = 0; index < list.Count(); ++index) {
    lines.push_back(list.Strings(index));
  }
  return lines;
}

void Fill(TStringList& list, const Lines& lines) {
  for (const std::string& line : lines) {
    list.Add(line);
  }
}

// The file this list writes for the lines: each followed by CR LF.
std::string WrittenForm(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line + "\r\n";
  }
  return bytes;
}

// Many lines of every length from 0 to 40, so that line ends fall on every byte of the
// sixteen-byte blocks the loader scans, a CR LF split between two blocks included.
Lines LinesOfEveryLength() {
  Lines lines;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t length = 0; length <= 40; ++length) {
      lines.push_back(std::string(length, static_cast<char>('a' + round)));
    }
  }
  return lines;
}

// A folder of the test's own for the files a list loads and saves.
class StringListFile : public ::testing::Test {
 protected:
  TemporaryFolder folder_{"kafran-stringlist"};
};

TEST_F(StringListFile, LoadSplitsLinesAndSaveWritesThemBack) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  };
  const Lines everyLength = LinesOfEveryLength();
  const std::string everyLengthCrLf = WrittenForm(everyLength);
  std::string everyLengthLoneLfAtEnd = everyLengthCrLf;
  everyLengthLoneLfAtEnd.erase(everyLengthLoneLfAtEnd.size() - 2, 1);
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"mixed", "a\rb\nc\r\nd\r\n", {"a", "b", "c", "d"}},
      {"CR before CR LF is a line end of its own", "a\r\r\nb\r\n", {"a", "", "b"}},
      {"LF then CR are two line ends", "a\n\rb\r\n", {"a", "", "b"}},
      {"last line without a line end", "a\r\nb", {"a", "b"}},
      {"a single line without a line end", "a", {"a"}},
      {"empty lines in the middle", "a\r\n\r\n\n\rb\r\n", {"a", "", "", "", "b"}},
      {"only a line end", "\r\n", {""}},
      {"empty file", "", {}},
      {"NULs after the text lose nothing", std::string("a\r\nb\0\0\0", 8), {"a", "b"}},
      {"UTF-8 kept as it is",
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n",
       {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"}},
      // Older programs wrote code page 1250; read so, the next save is UTF-8 throughout.
      {"a line that is not UTF-8 is code page 1250",
       "\xAF\xF3\xB3w \x80 \x81\r\n",
       {"\xC5\xBB\xC3\xB3\xC5\x82w \xE2\x82\xAC \xC2\x81"}},
      {"each line in its own encoding, as a file saved once in each has them",
       "\xC5\xBC\xC3\xB3\xC5\x82w\n\xBF\xF3\xB3w\nabc",
       {"\xC5\xBC\xC3\xB3\xC5\x82w", "\xC5\xBC\xC3\xB3\xC5\x82w", "abc"}},
      {"a character cut short, an overlong form and a surrogate are not UTF-8",
       "\xC5\r\n\xC0\xAF\r\n\xED\xA0\x80\r\n",
       {"\xC4\xB9", "\xC5\x94\xC5\xBB", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}},
      {"byte-order mark kept as bytes",
       "\xEF\xBB\xBF"
       "a\r\n",
       {"\xEF\xBB\xBF"
        "a"}},
      {"CR LF at every position of a block", everyLengthCrLf, everyLength},
      {"lone LF after many CR LF lines", everyLengthLoneLfAtEnd, everyLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.PathOf("plik.txt");
    WriteBytes(path, c.bytes);
    TStringList list;
    list.Add("stara zawartość");

    list.LoadFromFile(path);
    EXPECT_EQ(ContentOf(list), c.expected);

    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), WrittenForm(c.expected));
  }
}

TEST_F(StringListFile, SaveWritesCrLfAfterEveryLineAndNothingForNoLines) {
  const std::string path = folder_.PathOf("plik.txt");
  TStringList list;
  Fill(list, {"a", "", "\xFF\x01 b ", "c"});
  list.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), std::string("a\r\n\r\n\xFF\x01 b \r\nc\r\n"));

  list.Clear();
  list.SaveToFile(path);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"plik.txt"});
}

TEST_F(StringListFile, AddKeepsLineBreaksAndNulsInsideALine) {
  TStringList list;
  const std::string odd("a\r\nb\0c\rd", 8);
  Fill(list, {odd, "e"});
  EXPECT_EQ(ContentOf(list), (Lines{odd, "e"}));
}

TEST(StringList, IndexErrorsNameTheIndexAndChangeNothing) {
  TStringList list;
  Fill(list, {"a", "b", "c"});
  struct Case {
    const char* name;
    void (*action)(TStringList&);
    const char* message;
  };
  const Case cases[] = {
      {"read before the start", [](TStringList& l) { l.Strings(-1); },
       "Indeks listy poza zakresem (-1)."},
      {"read at the count", [](TStringList& l) { l.Strings(3); },
       "Indeks listy poza zakresem (3)."},
      {"delete at the count", [](TStringList& l) { l.Delete(3); },
       "Indeks listy poza zakresem (3)."},
      {"delete before the start", [](TStringList& l) { l.Delete(-1, 1); },
       "Indeks listy poza zakresem (-1)."},
      {"delete a range past the end", [](TStringList& l) { l.Delete(1, 5); },
       "Indeks listy poza zakresem (5)."},
      {"delete a range far past the end", [](TStringList& l) { l.Delete(2, 2147483647); },
       "Indeks listy poza zakresem (2147483648)."},
      {"delete a negative count", [](TStringList& l) { l.Delete(1, -1); },
       "Nie można usunąć ujemnej liczby wierszy (-1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptureError([&] { c.action(list); }),
              (CapturedError{"EStringListError", c.message}));
    EXPECT_EQ(ContentOf(list), (Lines{"a", "b", "c"}));
  }
}

TEST_F(StringListFile, DeleteMovesTheLinesAfterAndAddAppends) {
  struct Case {
    const char* name;
    int index;
    int count;
    Lines expected;
  };
  const Case cases[] = {
      {"first line", 0, 1, {"b", "cc", "", "ddd"}},
      {"a range in the middle", 1, 3, {"a", "ddd"}},
      {"the last line", 4, 1, {"a", "b", "cc", ""}},
      {"everything", 0, 5, {}},
      {"nothing at the end", 5, 0, {"a", "b", "cc", "", "ddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A loaded list keeps the file's own buffer, an added one a buffer of its own.
    const std::string path = folder_.PathOf("plik.txt");
    WriteBytes(path, "a\r\nb\r\ncc\r\n\r\nddd\r\n");
    TStringList loaded;
    loaded.LoadFromFile(path);
    TStringList added;
    Fill(added, {"a", "b", "cc", "", "ddd"});
    for (TStringList* list : {&loaded, &added}) {
      list->Delete(c.index, c.count);
      EXPECT_EQ(ContentOf(*list), c.expected);

      list->Add("nowy");
      Lines expected = c.expected;
      expected.push_back("nowy");
      EXPECT_EQ(ContentOf(*list), expected);
      list->SaveToFile(path);
      EXPECT_EQ(ReadBytes(path), WrittenForm(expected));
    }
  }
}

TEST(StringList, GrowsByManyLinesAndClears) {
  TStringList list;
  Lines expected;
  for (int index = 0; index < 20000; ++index) {
    expected.push_back("http://example.com/page/" + std::to_string(index));
    list.Add(expected.back());
  }
  EXPECT_EQ(ContentOf(list), expected);

  list.Delete(0);
  EXPECT_EQ(list.Strings(0), expected[1]);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Add("a");
  EXPECT_EQ(ContentOf(list), Lines{"a"});
}

// Random adds, deletes and reloads of lists of a few hundred lines against a plain vector,
// so that lines are found across every way the list can index them: loaded, added, after
// deletes of any length at any place, and once a line holds an LF of its own.
TEST_F(StringListFile, RandomChangesKeepEveryLine) {
  const std::string path = folder_.PathOf("plik.txt");
  std::mt19937 random(2024);
  const auto below = [&random](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  for (const bool withLineFeeds : {false, true}) {
    SCOPED_TRACE(withLineFeeds ? "a line with an LF added" : "lines without LF");
    TStringList list;
    Lines expected;
    for (int step = 0; step < 3000; ++step) {
      const std::size_t choice = below(50);
      if (choice < 30 || expected.empty()) {
        std::string line(below(20), static_cast<char>('a' + below(26)));
        if (withLineFeeds && below(200) == 0) {
          line += "\r\n";
        }
        list.Add(line);
        expected.push_back(line);
      } else if (choice < 49) {
        const std::size_t index = below(expected.size());
        const std::size_t count = below(std::min<std::size_t>(expected.size() - index, 20) + 1);
        list.Delete(static_cast<int>(index), static_cast<int>(count));
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index),
                       expected.begin() + static_cast<std::ptrdiff_t>(index + count));
      } else if (!withLineFeeds) {
        list.SaveToFile(path);
        list.LoadFromFile(path);
      }
      ASSERT_EQ(ContentOf(list), expected) << "step " << step;
    }
  }
}

TEST_F(StringListFile, LoadFailureNamesTheFileAndTheReasonAndKeepsTheLines) {
  // A FIFO with no writer would block a plain open for ever.
  ASSERT_EQ(mkfifo(folder_.PathOf("fifo.txt").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"missing file", folder_.PathOf("brak.txt"), "nie ma takiego pliku ani folderu"},
      {"a folder", folder_.Path().string(), "w miejscu pliku jest folder"},
      {"a FIFO", folder_.PathOf("fifo.txt"), "to nie jest zwykły plik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    Fill(list, {"a", "b"});
    EXPECT_EQ(CaptureError([&] { list.LoadFromFile(c.path); }),
              (CapturedError{"EFOpenError",
                             "Nie można odczytać pliku „" + c.path + "”: " + c.reason + "."}));
    EXPECT_EQ(ContentOf(list), (Lines{"a", "b"}));
  }
}

TEST_F(StringListFile, SaveKeepsTheOldFilesPermissionsAndGivesANewOneTheUsualOnes) {
  const std::string old = folder_.PathOf("stary.txt");
  WriteBytes(old, "dawna treść, dłuższa niż nowa\r\n");
  chmod(old.c_str(), 0640);
  TStringList list;
  list.Add("nowa");

  list.SaveToFile(old);
  struct stat status {};
  ASSERT_EQ(stat(old.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(old), "nowa\r\n");

  const mode_t previousMask = umask(027);
  const std::string created = folder_.PathOf("nowy.txt");
  list.SaveToFile(created);
  umask(previousMask);
  ASSERT_EQ(stat(created.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(created), "nowa\r\n");

  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"nowy.txt", "stary.txt"}));
}

TEST_F(StringListFile, SaveThatCannotCreateItsFileNamesItAndLeavesNothing) {
  fs::create_directories(folder_.Path() / "katalog");
  WriteBytes(folder_.PathOf("katalog/w.txt"), "x");
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"folder that does not exist", folder_.PathOf("brak/plik.txt"),
       "nie ma takiego pliku ani folderu"},
      // Works as root too, where permissions would not stop the write.
      {"target that is a folder", folder_.PathOf("katalog"), "w miejscu pliku jest folder"},
  };
  TStringList list;
  list.Add("a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptureError([&] { list.SaveToFile(c.path); }),
              (CapturedError{"EFCreateError", "Nie można zapisać pliku „" + c.path + "”: " +
                                                  c.reason + ". Plik nie został zmieniony."}));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"katalog"});
    EXPECT_EQ(ReadBytes(folder_.PathOf("katalog/w.txt")), "x");
  }
}

// Lowers the file-size limit for as long as it lives, with SIGXFSZ ignored so that a
// write past the limit fails instead of ending the process; both come back however the
// test ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(signal(SIGXFSZ, SIG_IGN)) {
    applied_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    applied_ = applied_ && setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    if (applied_) {
      setrlimit(RLIMIT_FSIZE, &previous_);
    }
    signal(SIGXFSZ, previousHandler_);
  }

  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Applied() const { return applied_; }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
  bool applied_ = false;
};

// A file-size limit makes the write come up short as a full disk would, even for root.
TEST_F(StringListFile, SaveThatComesUpShortKeepsTheOldFileWhole) {
  const std::string path = folder_.PathOf("plik.txt");
  WriteBytes(path, "stary\r\n");
  TStringList list;
  for (int index = 0; index < 100; ++index) {
    list.Add("wiersz dłuższy niż limit");
  }
  {
    const FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Applied());
    EXPECT_EQ(CaptureError([&] { list.SaveToFile(path); }),
              (CapturedError{"EFCreateError", "Nie można zapisać pliku „" + path +
                                                  "”: plik jest za duży. Plik nie został "
                                                  "zmieniony."}));
  }
  EXPECT_EQ(ReadBytes(path), "stary\r\n");
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"plik.txt"});
}

TEST_F(StringListFile, TextAfterANulIsNotLoadedAndNamedWithItsLine) {
  const Lines everyLength = LinesOfEveryLength();
  Lines beforeNul(everyLength.begin(), everyLength.end() - 5);
  const std::string nulLate = WrittenForm(beforeNul) + "ccc" + '\0' + "\r\nddd\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
    std::size_t line;
    std::size_t lost;
  };
  const Case cases[] = {
      {"in the middle of a line", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}, 2, 6},
      {"first byte", std::string("\0a\r\n", 4), {}, 1, 3},
      {"right after a line end", std::string("a\r\n\0b", 5), {"a"}, 2, 1},
      {"after many CR LF lines", nulLate,
       [&] {
         Lines lines = beforeNul;
         lines.push_back("ccc");
         return lines;
       }(),
       beforeNul.size() + 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.PathOf("plik.txt");
    WriteBytes(path, c.bytes);
    TStringList list;
    EXPECT_EQ(CaptureError([&] { list.LoadFromFile(path); }),
              (CapturedError{"EFOpenError",
                             "Plik „" + path + "” ma w wierszu " + std::to_string(c.line) +
                                 " znak NUL, na którym kończy się tekst; " +
                                 std::to_string(c.lost) + " dalszych bajtów nie wczytano."}));
    EXPECT_EQ(ContentOf(list), c.expected);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

TEST_F(StringListFile, SaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  fs::create_directories(folder_.Path() / "cel");
  WriteBytes(folder_.PathOf("cel/dane.txt"), "stary\r\n");
  fs::create_symlink("cel/dane.txt", folder_.Path() / "plik.txt");
  fs::create_symlink(folder_.Path() / "cel" / "nowy.txt", folder_.Path() / "wiszacy.txt");
  TStringList list;
  list.Add("nowy");

  list.SaveToFile(folder_.PathOf("plik.txt"));
  list.SaveToFile(folder_.PathOf("wiszacy.txt"));

  for (const char* link : {"plik.txt", "wiszacy.txt"}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(fs::is_symlink(folder_.Path() / link));
    EXPECT_EQ(ReadBytes(folder_.PathOf(link)), "nowy\r\n");
  }
  EXPECT_EQ(ReadBytes(folder_.PathOf("cel/dane.txt")), "nowy\r\n");
  EXPECT_EQ(ReadBytes(folder_.PathOf("cel/nowy.txt")), "nowy\r\n");
  // The temporary file went beside the target, and is gone.
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"cel", "plik.txt", "wiszacy.txt"}));
}

// Runs the step in a child process as the user nobody when the test runs as root, whom
// permissions do not stop, and gives back what the step returned.
std::string AsUnprivilegedUser(const fs::path& folder, const std::function<std::string()>& step) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) {
    return step();
  }
  fs::permissions(folder, fs::perms::all);
  int channel[2];
  if (pipe(channel) != 0) {
    return "pipe failed";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string result;
    // A throw must not reach the test framework's copy in this process.
    try {
      result = setgid(kNobody) == 0 && setuid(kNobody) == 0 ? step() : "setuid failed";
    } catch (const std::exception& error) {
      result = std::string("the step raised ") + error.what();
    }
    const bool sent =
        write(channel[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  std::string result;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return result;
}

TEST_F(StringListFile, AFileThatMayNotBeWrittenIsNotReplaced) {
  const std::string path = folder_.PathOf("plik.txt");
  WriteBytes(path, "stary\r\n");
  chmod(path.c_str(), 0444);

  const std::string error = AsUnprivilegedUser(folder_.Path(), [&path] {
    TStringList list;
    list.Add("nowy");
    return ::testing::PrintToString(CaptureError([&] { list.SaveToFile(path); }));
  });

  EXPECT_EQ(error, ::testing::PrintToString(CapturedError{
                       "EFCreateError", "Nie można zapisać pliku „" + path +
                                            "”: brak uprawnień. Plik nie został zmieniony."}));
  EXPECT_EQ(ReadBytes(path), "stary\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms(0444));
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"plik.txt"});
}

TEST_F(StringListFile, SaveKeepsTheOwnerWhereItMay) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  const std::string path = folder_.PathOf("plik.txt");
  WriteBytes(path, "stary\r\n");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  TStringList list;
  list.Add("nowy");
  list.SaveToFile(path);

  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(ReadBytes(path), "nowy\r\n");
}

// A save killed at any moment leaves the old file or the new one, never anything else;
// what it leaves beside them is removed by the next load. Each kill is aimed at a save
// the test has seen begin (its temporary file is there), then lands a random moment later,
// anywhere from its first bytes to the rename and after: a kill left to chance may find no
// save running on a busy machine, where the child is still starting.
TEST_F(StringListFile, SavesKilledAtAnyMomentLeaveTheOldOrTheNewFile) {
  const std::string path = folder_.PathOf("plik.txt");
  const auto content = [](char fill) {
    Lines lines(20000, std::string(60, fill));
    return lines;
  };
  const std::string oldBytes = WrittenForm(content('a'));
  const std::string newBytes = WrittenForm(content('b'));
  WriteBytes(path, oldBytes);
  const auto saveRunning = [this] { return folder_.Entries().size() > 1; };
  // Filled before the children are forked, which then start saving at once.
  TStringList oldLines;
  TStringList newLines;
  Fill(oldLines, content('a'));
  Fill(newLines, content('b'));
  std::mt19937 random(12345);
  int killedMidSave = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    if (child == 0) {
      // A throw must not reach the test framework's copy in this process.
      try {
        const TStringList& list = round % 2 == 0 ? newLines : oldLines;
        for (;;) {
          list.SaveToFile(path);
        }
      } catch (...) {
        _exit(1);
      }
    }
    bool childRuns = true;
    while (childRuns && !saveRunning()) {
      childRuns = waitpid(child, nullptr, WNOHANG) == 0;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ASSERT_TRUE(childRuns) << "the saving process ended before any save began";
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string bytes = ReadBytes(path);
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << bytes.size() << " bytes";
    killedMidSave += saveRunning() ? 1 : 0;
    TStringList list;
    list.LoadFromFile(path);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"plik.txt"});
  }
  // Most kills land in a save; one at least must, or the test showed nothing.
  EXPECT_GT(killedMidSave, 0);
}

// Several processes saving the same file in a loop, as two Kafrans open at once do: each
// save's clean-up of stale temporary files must leave the others' running saves alone.
// Every save succeeds, and every load between them finds one save's lines whole.
class ConcurrentSaves : public StringListFile, public ::testing::WithParamInterface<int> {};

TEST_P(ConcurrentSaves, AllSucceedAndTheFileIsAlwaysOneWholeSave) {
  constexpr int kRounds = 300;
  constexpr int kLinesPerSave = 200;
  const std::string path = folder_.PathOf("plik.txt");
  struct Writer {
    pid_t process;
    int report;
  };
  std::vector<Writer> writers;
  for (int writer = 0; writer < GetParam(); ++writer) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      int failedSaves = 0;
      int brokenLoads = 0;
      std::string firstError;
      for (int round = 0; round < kRounds; ++round) {
        const std::string line = "zapis " + std::to_string(writer) + "." + std::to_string(round);
        TStringList list;
        Fill(list, Lines(kLinesPerSave, line));
        try {
          list.SaveToFile(path);
        } catch (const std::exception& error) {
          ++failedSaves;
          firstError = firstError.empty() ? error.what() : firstError;
        }
        // A throw must not reach the test framework's copy in this process.
        try {
          TStringList read;
          read.LoadFromFile(path);
          const Lines lines = ContentOf(read);
          if (lines.size() != kLinesPerSave || lines != Lines(kLinesPerSave, lines.front())) {
            ++brokenLoads;
          }
        } catch (const std::exception& error) {
          ++brokenLoads;
          firstError = firstError.empty() ? error.what() : firstError;
        }
      }
      const std::string summary =
          std::to_string(failedSaves) + " " + std::to_string(brokenLoads) + " " + firstError;
      (void)!write(report[1], summary.data(), summary.size());
      _exit(0);
    }
    close(report[1]);
    writers.push_back({child, report[0]});
  }
  for (const Writer& writer : writers) {
    std::string summary;
    char buffer[512];
    for (ssize_t got; (got = read(writer.report, buffer, sizeof buffer)) > 0;) {
      summary.append(buffer, static_cast<std::size_t>(got));
    }
    close(writer.report);
    int status = 0;
    waitpid(writer.process, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Failed saves, broken loads, and the first failure's message.
    EXPECT_TRUE(summary.starts_with("0 0 ")) << summary;
  }
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"plik.txt"});
}

INSTANTIATE_TEST_SUITE_P(Processes, ConcurrentSaves, ::testing::Values(2, 6));

TEST_F(StringListFile, OnlyStaleTemporaryFilesOfItsOwnAreRemoved) {
  const std::string path = folder_.PathOf("plik.txt");
  WriteBytes(path, "a\r\n");
  for (const char* name : {"plik.txt.1a2b.tmp", "plik.txt.ffffffff.tmp", "plik.txt.xyz.tmp",
                           "inny.txt.1a2b.tmp", "plik.txt.1a2b.tmp.bak", "plik.txt.held.tmp"}) {
    WriteBytes(folder_.PathOf(name), "x");
  }
  // A save in progress in another process holds its file locked.
  const std::string held = folder_.PathOf("plik.txt.abc.tmp");
  WriteBytes(held, "x");
  const int holder = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{
                                   "inny.txt.1a2b.tmp", "plik.txt", "plik.txt.1a2b.tmp.bak",
                                   "plik.txt.abc.tmp", "plik.txt.held.tmp", "plik.txt.xyz.tmp"}));
  close(holder);
  list.SaveToFile(path);
  EXPECT_EQ(folder_.Entries(),
            (std::vector<std::string>{"inny.txt.1a2b.tmp", "plik.txt", "plik.txt.1a2b.tmp.bak",
                                      "plik.txt.held.tmp", "plik.txt.xyz.tmp"}));
}

}  // namespace
