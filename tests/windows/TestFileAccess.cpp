#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CapturedError.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "Konfiguracja.h"
#include "Modules.h"
#include "SysUtils.h"
#include "TStringList.h"
#include "TemporaryFolder.h"
#include "WinTypes.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own with a Polish name, so that every path goes through the UTF-8 to
// UTF-16 conversion.
class FileAccessOnWindows : public ::testing::Test {
 protected:
  // A read-only file would stay behind in the folder.
  void TearDown() override { SetFileAttributesW(Utf16(file_).c_str(), FILE_ATTRIBUTE_NORMAL); }

  static std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
  static std::wstring Utf16(const std::string& path) { return fs::u8path(path).wstring(); }

  std::string Bytes() const { return ReadBytes(fs::u8path(file_)); }
  void Write(const std::string& bytes) const { WriteBytes(fs::u8path(file_), bytes); }

  static void Save(const std::string& path, std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines) {
      list.Add(line);
    }
    list.SaveToFile(path);
  }

  static CapturedError SaveError(const std::string& path) {
    return CaptureError([&] { Save(path, {"nowe"}); });
  }

  TemporaryFolder folder_{"kafran-zażółć"};
  std::string file_ = folder_.PathOf("gęślą jaźń.txt");
};

TEST_F(FileAccessOnWindows, PolishNamesAndTextRoundTrip) {
  Save(file_, {"Praca", "1", "http://example.com/zażółć", "-8", "0", "800", "600"});
  EXPECT_TRUE(FileExists(file_));
  EXPECT_TRUE(DirectoryExists(Utf8(folder_.Path())));
  EXPECT_EQ(Bytes(), "Praca\r\n1\r\nhttp://example.com/zażółć\r\n-8\r\n0\r\n800\r\n600\r\n");
  TStringList list;
  list.LoadFromFile(file_);
  ASSERT_EQ(list.Count(), 7);
  EXPECT_EQ(list.Strings(2), "http://example.com/zażółć");
}

TEST_F(FileAccessOnWindows, ReadOnlyFileIsRefusedAndKept) {
  Write("stare\r\n");
  ASSERT_TRUE(SetFileAttributesW(Utf16(file_).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(SaveError(file_),
            (CapturedError{"EFCreateError", "Nie można zapisać pliku „" + file_ +
                                                "”: plik jest tylko do odczytu. Plik nie został "
                                                "zmieniony."}));
  EXPECT_EQ(Bytes(), "stare\r\n");
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"gęślą jaźń.txt"});
}

TEST_F(FileAccessOnWindows, DevicesAreNotRegularFiles) {
  EXPECT_EQ(SaveError("NUL"), (CapturedError{"EFCreateError",
                                             "Nie można zapisać pliku „NUL”: to nie jest zwykły "
                                             "plik. Plik nie został zmieniony."}));
  TStringList list;
  EXPECT_THROW(list.LoadFromFile("NUL"), EFOpenError);
}

TEST_F(FileAccessOnWindows, SaveKeepsTheFilesAttributes) {
  Write("stare\r\n");
  ASSERT_TRUE(SetFileAttributesW(Utf16(file_).c_str(), FILE_ATTRIBUTE_HIDDEN));
  Save(file_, {"nowe"});
  EXPECT_EQ(Bytes(), "nowe\r\n");
  EXPECT_NE(GetFileAttributesW(Utf16(file_).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
}

// A killed save leaves its temporary file; the next save takes it away, but never one that
// a running save still holds open, nor a file that only looks alike.
TEST_F(FileAccessOnWindows, StaleTemporaryFilesGoHeldOnesAndOthersStay) {
  const std::string stale = file_ + ".1a2b.tmp";
  const std::string held = file_ + ".3c4d.tmp";
  const std::string other = file_ + ".zz.tmp";
  for (const std::string& name : {stale, held, other}) {
    std::ofstream(fs::u8path(name)) << "x";
  }
  const HANDLE holding = CreateFileW(Utf16(held).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holding, INVALID_HANDLE_VALUE);
  Save(file_, {"nowe"});
  CloseHandle(holding);
  EXPECT_FALSE(fs::exists(fs::u8path(stale)));
  EXPECT_TRUE(fs::exists(fs::u8path(held)));
  EXPECT_TRUE(fs::exists(fs::u8path(other)));
  EXPECT_EQ(Bytes(), "nowe\r\n");
}

// Several savers of one file at once, as two Kafrans open together are: each save's
// clean-up of stale temporary files must leave the others' running saves alone. Threads
// stand for processes, since a file held without sharing is closed to its own process too.
TEST_F(FileAccessOnWindows, ConcurrentSavesAllSucceedAndTheFileIsAlwaysOneWholeSave) {
  constexpr int kRounds = 150;
  constexpr int kLinesPerSave = 100;
  for (const int savers : {2, 6}) {
    SCOPED_TRACE(savers);
    std::vector<std::string> failures(static_cast<std::size_t>(savers));
    std::vector<std::thread> threads;
    for (int saver = 0; saver < savers; ++saver) {
      threads.emplace_back([this, saver, &failure = failures[static_cast<std::size_t>(saver)]] {
        for (int round = 0; round < kRounds && failure.empty(); ++round) {
          const std::string line = "zapis " + std::to_string(saver) + "." + std::to_string(round);
          TStringList list;
          for (int i = 0; i < kLinesPerSave; ++i) {
            list.Add(line);
          }
          // A throw must not leave the thread: it would end the whole test program.
          failure = CaptureError([&] { list.SaveToFile(file_); }).message;
          TStringList read;
          if (failure.empty()) {
            failure = CaptureError([&] { read.LoadFromFile(file_); }).message;
          }
          if (failure.empty() && read.Count() != kLinesPerSave) {
            failure = "a load found " + std::to_string(read.Count()) + " lines";
          }
          for (int i = 1; i < read.Count() && failure.empty(); ++i) {
            if (read.Strings(i) != read.Strings(0)) {
              failure = "a load found parts of several saves";
            }
          }
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>(static_cast<std::size_t>(savers)));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"gęślą jaźń.txt"});
  }
}

TEST(ConfigurationFile, IsTheProgramsPathWithTxt) {
  const std::string program = GetModuleFileName(nullptr);
  ASSERT_TRUE(program.ends_with("\\store_tests.exe")) << program;
  EXPECT_EQ(Konfiguracja::NazwaPliku(), program.substr(0, program.size() - 4) + ".txt");
}

}  // namespace
