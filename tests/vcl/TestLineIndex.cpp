// The string list's two line indexes, the portable one that machines without SSE2 use and
// the SSE2 one, must find the same lines in the same texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "LineIndex.h"

namespace {

using Marks = std::vector<std::size_t>;

// The text followed by the zero bytes the scans may read past its end.
std::string Padded(const std::string& text) {
  return text + std::string(LineIndex::kScanPadding, '\0');
}

// Texts of every length up to past two blocks, of lines of every length, in the list's
// form and with one byte changed to each of CR, LF and NUL somewhere; and lines holding
// characters of two to four bytes, some of them cut short, at every place in a block, so
// that one lies across two blocks too.
std::vector<std::string> Texts() {
  std::vector<std::string> texts = {"", "\r\n", "a\r\n", "a", "a\n", "a\r", "a\r\r\n", "\r\r\n"};
  const std::string characters[] = {"\xC5\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC5",
                                    "\xE2\x82", "\xBF",         "\xED\xA0\x80",     "\xC0\xAF"};
  for (std::size_t place = 0; place < 20; ++place) {
    for (const std::string& character : characters) {
      texts.push_back(std::string(place, 'a') + character + "b\r\nc\r\n");
    }
  }
  std::mt19937 random(2024);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int line = 0; line < lines; ++line) {
      text += std::string(random() % 20, static_cast<char>('a' + line % 26)) + "\r\n";
    }
    texts.push_back(text);
    if (!text.empty()) {
      for (const char odd : {'\r', '\n', '\0'}) {
        std::string changed = text;
        changed[random() % changed.size()] = odd;
        texts.push_back(changed);
      }
    }
  }
  return texts;
}

TEST(LineIndex, PortableAndSse2IndexTheSameLines) {
#if !defined(__SSE2__)
  GTEST_SKIP() << "this machine has only the portable index";
#else
  for (const std::string& text : Texts()) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string padded = Padded(text);
    Marks portableMarks{7};
    Marks sse2Marks{7};
    bool portableUtf8 = false;
    bool sse2Utf8 = false;
    const std::optional<std::size_t> portable = LineIndex::Portable::IndexCrLfLines(
        padded.data(), text.size(), portableMarks, portableUtf8);
    const std::optional<std::size_t> sse2 =
        LineIndex::Sse2::IndexCrLfLines(padded.data(), text.size(), sse2Marks, sse2Utf8);
    ASSERT_EQ(portable, sse2);
    ASSERT_EQ(portableMarks, sse2Marks);
    ASSERT_EQ(portableUtf8, sse2Utf8);
    if (!portable) {
      EXPECT_EQ(portableMarks, Marks{7}) << "a text out of form leaves the marks as they were";
      continue;
    }
    // Every line is found again from the marks, as the list reads them.
    for (std::size_t line = 0; line < *portable; ++line) {
      const std::size_t from = portableMarks[1 + line / LineIndex::kMarkStride];
      const std::size_t skip = line % LineIndex::kMarkStride;
      ASSERT_EQ(LineIndex::Portable::FindLine(padded.data(), from, text.size(), skip),
                LineIndex::Sse2::FindLine(padded.data(), from, text.size(), skip))
          << "line " << line;
    }
    for (std::size_t from = 0; from < text.size(); from = text.find('\n', from) + 1) {
      Marks portableAgain;
      Marks sse2Again;
      LineIndex::Portable::MarkLines(padded.data(), from, text.size(), portableAgain);
      LineIndex::Sse2::MarkLines(padded.data(), from, text.size(), sse2Again);
      ASSERT_EQ(portableAgain, sse2Again) << "from " << from;
    }
  }
#endif
}

TEST(LineIndex, CountsAndMarksLinesInTheListsForm) {
  std::string text;
  for (int line = 0; line < 17; ++line) {
    text += std::to_string(line) + "\r\n";
  }
  const std::string padded = Padded(text);
  Marks marks;
  bool utf8 = false;
  EXPECT_EQ(LineIndex::Portable::IndexCrLfLines(padded.data(), text.size(), marks, utf8), 17u);
  EXPECT_TRUE(utf8);
  // Lines 0 to 9 take three bytes each and the rest four: lines 0, 8 and 16 begin at bytes
  // 0, 24 and 54, and line 10 ("10\r\n") at 30, with its LF at 33.
  EXPECT_EQ(marks, (Marks{0, 24, 54}));
  EXPECT_EQ(LineIndex::Portable::FindLine(padded.data(), 24, text.size(), 2),
            (std::pair<std::size_t, std::size_t>{30, 33}));
}

}  // namespace
