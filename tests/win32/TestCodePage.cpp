/*
 * Checks the conversion between byte strings and UTF-16, where the bytes are read as UTF-8. Valid
 * text must survive both directions, while invalid input is replaced by U+FFFD and the text around
 * it stays.
 */
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

namespace {

struct ConversionCase {
  const char* name;
  std::string ansi;
  std::u16string wide;
};

TEST(CodePage, ConvertsBothWaysWithoutLoss) {
  const ConversionCase cases[] = {
      {"empty", "", u""},
      {"ASCII", "about:blank", u"about:blank"},
      {"Polish letters", "Usun\xC4\x85\xC4\x87?", u"Usunąć?"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(AnsiToWide(test.ansi), test.wide);
    EXPECT_EQ(WideToAnsi(test.wide), test.ansi);
  }
}

TEST(CodePage, ReplacesWhatIsNotValidAndKeepsTheRest) {
  // One U+FFFD stands for each rejected byte, not for each broken sequence: E2 82 before z gives
  // two, and F4 90 80 80 gives four.
  const ConversionCase fromAnsi[] = {
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence at the end", "a\xC4", u"a\uFFFD"},
      {"truncated sequence before ASCII", "\xE2\x82z", u"\uFFFD\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"byte never used", "\xFF", u"\uFFFD"},
  };
  for (const auto& test : fromAnsi) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(AnsiToWide(test.ansi), test.wide);
  }
  const std::u16string loneHigh{u'a', char16_t{0xD800}, u'b'};
  const std::u16string loneLow{char16_t{0xDC00}};
  // The literal is split because b is a hex digit and would be taken into \xBD.
  EXPECT_EQ(WideToAnsi(loneHigh),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(WideToAnsi(loneLow), "\xEF\xBF\xBD");
}

}  // namespace
