#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CapturedError.h"
#include "Modules.h"
#include "Przegladarki.h"

namespace {

namespace fs = std::filesystem;

// Puts a stand-in browser where the program's drive C is (beside this test program): a
// script that notes each start, with its arguments and the show state it was given.
class OpeningWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::path(GetModuleFileName(nullptr)).parent_path();
    driveC_ = folder / "drive_c";
    browser_ = driveC_ / "Program Files" / "Internet Explorer" / "iexplore.exe";
    starts_ = folder / "opening-windows-starts.txt";
    fs::remove_all(driveC_);
    fs::remove(starts_);
  }

  void TearDown() override {
    fs::remove_all(driveC_);
    fs::remove(starts_);
  }

  void InstallBrowser() {
    fs::create_directories(browser_.parent_path());
    std::ofstream(browser_) << "#!/bin/sh\necho \"$WIN32_STARTUP_SHOW_WINDOW $*\" >> '"
                            << starts_.string() << "'\n";
    fs::permissions(browser_, fs::perms::owner_all);
  }

  // The starts noted so far, once the expected number has arrived (the children run on
  // their own, so they are waited for, with a generous limit).
  std::string StartsOnceThereAre(int expected) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::ifstream file(starts_);
      std::stringstream text;
      text << file.rdbuf();
      const std::string starts = text.str();
      if (std::count(starts.begin(), starts.end(), '\n') >= expected) {
        return starts;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  fs::path driveC_;
  fs::path browser_;
  fs::path starts_;
};

TEST_F(OpeningWindows, StartsOneBlankBrowserPerWindowWithoutTakingTheFocus) {
  InstallBrowser();
  Przegladarki::OtworzOkienka(3);
  EXPECT_EQ(StartsOnceThereAre(3), "4 about:blank\n4 about:blank\n4 about:blank\n");
}

TEST_F(OpeningWindows, NoRowsStartNothing) {
  InstallBrowser();
  Przegladarki::OtworzOkienka(0);
  // A start returns once its program runs, so one made by the call above would have
  // noted itself by the time this one has.
  Przegladarki::OtworzOkienka(1);
  EXPECT_EQ(StartsOnceThereAre(1), "4 about:blank\n");
}

TEST_F(OpeningWindows, AMissingBrowserRaisesTheSystemErrorNamingTheProgramAndItsFile) {
  EXPECT_EQ(CaptureError([] { Przegladarki::OtworzOkienka(2); }),
            (CapturedError{"EOSError",
                           "Nie można uruchomić programu „C:\\Program Files\\Internet "
                           "Explorer\\iexplore.exe” (plik „" +
                               browser_.string() +
                               "”): nie ma takiego pliku ani folderu. Kod błędu systemu: 2.",
                           2}));
}

}  // namespace
