// The JSON reader takes exactly RFC 8259's grammar in well-formed UTF-8, and hands on
// numbers only within the range asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Json.h"

namespace {

// Only acceptance is compared, not the value read. 1e400 fits the grammar but is refused, as the
// largest double is about 1.8e308.
TEST(Json, TakesExactlyTheGrammar) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // The bracket cases show that the outermost array is not counted: kDeepestNesting + 1 nested
  // arrays pass and one more fails. The million brackets are never closed, so they are invalid at
  // any depth; what matters there is that Parse returns.
  const Case cases[] = {
      {"an object", R"( {"a": [1, -0, 2.5e+3, true, false, null, "x"]} )", true},
      {"a leading zero", "01", false},
      {"a plus sign", "+1", false},
      {"no digit before the point", ".5", false},
      {"no digit after the point", "1.", false},
      {"an empty exponent", "1e", false},
      {"beyond a double", "1e400", false},
      {"a trailing comma in an array", "[1,]", false},
      {"a trailing comma in an object", R"({"a":1,})", false},
      {"a key that is not a string", "{a:1}", false},
      {"an unknown escape", R"("\x")", false},
      {"a short \\u escape", R"("\u12")", false},
      {"a raw control character", "\"a\tb\"", false},
      {"an overlong UTF-8 form", "\"\xC0\x80\"", false},
      {"a surrogate in UTF-8", "\"\xED\xA0\x80\"", false},
      {"a cut UTF-8 sequence", "\"\xE2\x82\"", false},
      {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", false},
      {"text after the value", "1 2", false},
      {"nothing", "   ", false},
      {"an unclosed string", "\"abc", false},
      {"nesting at the limit",
       std::string(Json::kDeepestNesting + 1, '[') + std::string(Json::kDeepestNesting + 1, ']'),
       true},
      {"nesting past the limit",
       std::string(Json::kDeepestNesting + 2, '[') + std::string(Json::kDeepestNesting + 2, ']'),
       false},
      {"deep enough to break a naive reader's stack", std::string(1000000, '['), false},
  };
  for (const Case& input : cases) {
    SCOPED_TRACE(input.name);
    EXPECT_EQ(Json::Parse(input.text).has_value(), input.valid);
  }
}

TEST(Json, ReadsEscapesAsUtf8AndWritesWhatReadsBack) {
  const std::optional<Json> read =
      Json::Parse(R"({"s":"\u017c\ud83d\ude00\ud800x\"\\\/\n","s":"last","n":-12.5})");
  ASSERT_TRUE(read);
  // A key given twice reads as its last value, as in JavaScript.
  EXPECT_EQ((*read)["s"].StringOr(), "last");
  const std::optional<Json> first = Json::Parse(R"("\u017c\ud83d\ude00\ud800x\"\\\/\n")");
  ASSERT_TRUE(first);
  // A lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
  EXPECT_EQ(first->StringOr(), "\xC5\xBC\xF0\x9F\x98\x80\xEF\xBF\xBDx\"\\/\n");

  Json written{{"a", "\x01\"z\xC5\xBC"}, {"b", Json::Array{1, 2.5, nullptr, true}}};
  // 2^53, up to which a double holds every integer exactly; it must come out as plain digits,
  // without an exponent.
  written.Set("c", std::int64_t{9007199254740992});
  EXPECT_EQ(written.Text(), R"({"a":"\u0001\"z)"
                            "\xC5\xBC"
                            R"(","b":[1,2.5,null,true],"c":9007199254740992})");
  // An empty optional never equals a value, so a failed parse fails here too.
  EXPECT_EQ(Json::Parse(written.Text()), written);
}

TEST(Json, IntegersOnlyWithinTheRangeAskedFor) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* text;
    std::optional<std::int64_t> integer;
    // No case holds -1 itself, so -1 can only mean that IntOr fell back.
    int asInt;
  };
  // The bounds differ once read as doubles: 9223372036854775807 rounds to 2^63, one past kHighest,
  // while -2^63 is exact and equals kLowest. 2147483648 passes Integer but is one past the int
  // range, so IntOr falls back.
  const Case cases[] = {
      {"1e308", std::nullopt, -1},
      {"-1e308", std::nullopt, -1},
      {"9.3e18", std::nullopt, -1},
      {"9223372036854775807", std::nullopt, -1},  // reads as 2^63
      {"-9223372036854775808", kLowest, -1},
      {"9.2e18", std::int64_t{9200000000000000000}, -1},
      {"1.5", std::nullopt, -1},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648, -1},
      {"-2147483648", -2147483648LL, -2147483647 - 1},
      {"\"7\"", std::nullopt, -1},
      {"true", std::nullopt, -1},
  };
  for (const Case& number : cases) {
    SCOPED_TRACE(number.text);
    const std::optional<Json> read = Json::Parse(number.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Integer(kLowest, kHighest), number.integer);
    EXPECT_EQ(read->IntOr(-1), number.asInt);
  }
}

}  // namespace
