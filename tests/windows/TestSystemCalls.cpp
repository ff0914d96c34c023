#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Apartment.h"
#include "CoShellWindows.h"
#include "Exceptions.h"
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
  try {
    CoShellWindows::Create()->Count();
    ADD_FAILURE() << "no error";
  } catch (const EOleSysError& error) {
    EXPECT_TRUE(error.ErrorCode() == REGDB_E_CLASSNOTREG || error.ErrorCode() == E_NOTIMPL)
        << error.ErrorCode();
    char code[11];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.ErrorCode()));
    EXPECT_TRUE(error.Message().starts_with(
        std::string("Wywołanie obiektu COM nie powiodło się (kod ") + code + "): "))
        << error.Message();
  }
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

// A program that is not there raises the system's error, with its code and text.
TEST(SystemCalls, OpeningWithoutTheBrowserRaisesTheSystemsError) {
  const std::string browser = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
  const std::string hidden = browser + ".away";
  ASSERT_TRUE(MoveFileA(browser.c_str(), hidden.c_str()));
  try {
    Przegladarki::OtworzOkienka(1);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& error) {
    EXPECT_EQ(error.ErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(error.Message().starts_with("Błąd systemu. Kod: 2.\n")) << error.Message();
  }
  MoveFileA(hidden.c_str(), browser.c_str());
}

}  // namespace
