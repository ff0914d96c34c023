#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "Modules.h"
#include "WinTypes.h"

namespace {

struct PolishText {
  const char* name;
  std::string ansi;
  std::u16string wide;
};

const PolishText polishTexts[] = {
    {"caption", "Usuń paski narzędzi i statusu", u"Usuń paski narzędzi i statusu"},
    {"every diacritic", "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ", u"ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"},
    {"address", "http://example.com/zażółć?gęślą=jaźń", u"http://example.com/zażółć?gęślą=jaźń"},
    {"beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
};

std::u16string SystemToWide(const std::string& text) {
  std::u16string wide(text.size(), u'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

// The manifest makes UTF-8 the ANSI code page, which the system's text is in.
TEST(AnsiCodePage, IsUtf8ThroughTheManifest) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

// The layer's own conversion and the system's A functions read the text alike.
TEST(AnsiCodePage, OwnConversionAgreesWithTheSystems) {
  for (const PolishText& text : polishTexts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(AnsiToWide(text.ansi), text.wide);
    EXPECT_EQ(SystemToWide(text.ansi), text.wide);
    EXPECT_EQ(WideToAnsi(text.wide), text.ansi);
  }
}

// A window's text set through the A function comes back whole through the W one, and the
// other way round: what the controls and message boxes show is what the system wrote.
TEST(AnsiCodePage, PolishTextSurvivesARoundTripThroughAWindow) {
  const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const PolishText& text : polishTexts) {
    SCOPED_TRACE(text.name);
    ASSERT_TRUE(SetWindowTextA(window, text.ansi.c_str()));
    wchar_t wide[256] = {};
    GetWindowTextW(window, wide, 256);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), text.wide);

    ASSERT_TRUE(SetWindowTextW(window, reinterpret_cast<const wchar_t*>(text.wide.c_str())));
    char ansi[256] = {};
    GetWindowTextA(window, ansi, 256);
    EXPECT_EQ(std::string(ansi), text.ansi);
  }
  DestroyWindow(window);
}

TEST(AnsiCodePage, ProgramPathIsTheSystemsOwn) {
  const std::string path = GetModuleFileName(nullptr);
  EXPECT_TRUE(path.ends_with("\\win32_tests.exe")) << path;
  char system[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, system, MAX_PATH);
  EXPECT_EQ(path, system);
}

}  // namespace
