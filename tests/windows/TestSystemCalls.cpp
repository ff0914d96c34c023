#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "Apartment.h"
#include "CapturedError.h"
#include "CoShellWindows.h"
#include "FakeShellWindows.h"
#include "Przegladarki.h"
#include "WinTypes.h"

namespace {

// Wine's own ShellWindows is not there to be created in a bare prefix (Wine 8 answers
// REGDB_E_CLASSNOTREG), and where it is, it answers E_NOTIMPL to get_Count: either way the
// failing HRESULT reaches the system as EOleSysError carrying the code.
TEST(SystemCalls, WinesOwnShellWindowsFailsAsEOleSysError) {
  const Apartment apartment;
  ASSERT_TRUE(apartment.Entered());
  const CapturedError error = CaptureError([] { CoShellWindows::Create()->Count(); });
  EXPECT_EQ(error.className, "EOleSysError");
  EXPECT_TRUE(error.code == REGDB_E_CLASSNOTREG || error.code == E_NOTIMPL)
      << ::testing::PrintToString(error);
  char code[11];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.code.value_or(0)));
  EXPECT_TRUE(error.message.starts_with(
      std::string("Wywołanie obiektu COM nie powiodło się (kod ") + code + "): "))
      << error.message;
}

// Closing all windows posts the real WM_SYSCOMMAND with SC_CLOSE; the window's default
// handling closes it as Close on its system menu would.
TEST(SystemCalls, CloseAllPostsTheSystemMenusClose) {
  const HWND window = CreateWindowExA(0, "STATIC", "okno", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  FakeShellWindows windows;
  auto browser =
      std::make_shared<FakeWebBrowser>("a", std::make_shared<std::vector<std::string>>());
  browser->handle = reinterpret_cast<std::uintptr_t>(window);
  windows.entries.push_back(browser);

  Przegladarki::ZamknijWszystkie(windows);
  EXPECT_TRUE(IsWindow(window));
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
  EXPECT_FALSE(IsWindow(window));
}

// Moves a file aside for as long as it lives, and back however the test ends.
class FileMovedAside {
 public:
  explicit FileMovedAside(std::string path)
      : path_(std::move(path)),
        aside_(path_ + ".away"),
        moved_(MoveFileA(path_.c_str(), aside_.c_str()) != FALSE) {}
  ~FileMovedAside() {
    if (moved_) {
      MoveFileA(aside_.c_str(), path_.c_str());
    }
  }

  FileMovedAside(const FileMovedAside&) = delete;
  FileMovedAside& operator=(const FileMovedAside&) = delete;

  bool Moved() const { return moved_; }

 private:
  std::string path_;
  std::string aside_;
  bool moved_;
};

// A program that is not there raises the system's error, with its code and text.
TEST(SystemCalls, OpeningWithoutTheBrowserRaisesTheSystemsError) {
  const FileMovedAside away("C:\\Program Files\\Internet Explorer\\iexplore.exe");
  ASSERT_TRUE(away.Moved());
  const CapturedError error = CaptureError([] { Przegladarki::OtworzOkienka(1); });
  EXPECT_EQ(error.className, "EOSError");
  EXPECT_EQ(error.code, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(error.message.starts_with("Błąd systemu. Kod: 2.\n")) << error.message;
}

}  // namespace
