/*
 * Pins down the number, format, checked arithmetic and file name functions at the edges of their
 * input. Most tests walk a table of named cases: a row's inputs go through the function, and the
 * result or the captured error is compared with the row's expectation. Errors are compared whole
 * through CaptureError, so changing the wording of a message breaks these tests too. The file
 * tests work on real entries in a TemporaryFolder, which disappears at the end of the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CapturedError.h"
#include "FileBytes.h"
#include "SysUtils.h"
#include "TemporaryFolder.h"

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST(StrToInt, ReadsDecimalIntegers) {
  struct Case {
    const char* name;
    const char* text;
    int expected;
  };
  // Leading zeros must not count towards the size: the 21 characters of "000000000002147483647"
  // still give 2147483647, so overflow has to be judged by value and not by length.
  const Case cases[] = {
      {"zero", "0", 0},
      {"positive", "123", 123},
      {"negative", "-45", -45},
      {"largest", "2147483647", kIntMax},
      {"smallest", "-2147483648", kIntMin},
      {"leading zeros", "007", 7},
      {"leading zeros beyond ten digits", "000000000002147483647", kIntMax},
      {"negative zero", "-0", 0},
  };
  for (const Case& c : cases) {
    // The trace adds the case's name to a failure, since every row fails on the same source line;
    // EXPECT then lets the remaining rows run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StrToInt(c.text), c.expected);
  }
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
  struct Case {
    const char* name;
    // A std::string rather than a const char*, because one case holds a NUL that would end a C
    // string early.
    std::string text;
  };
  // The text with a NUL is written as two literals because "\02" in one would be read as a single
  // octal escape. Its length of 3 is given explicitly, or the string would stop after "1" and be a
  // valid number.
  const Case cases[] = {
      {"empty", ""},
      {"sign alone", "-"},
      {"plus sign", "+1"},
      {"leading blank", " 1"},
      {"trailing blank", "1 "},
      {"trailing letter", "12a"},
      {"hexadecimal", "0x10"},
      {"two signs", "--1"},
      {"one past the largest", "2147483648"},
      {"one below the smallest", "-2147483649"},
      {"far beyond 64 bits", "99999999999999999999999"},
      {"NUL inside", std::string("1\0"
                                 "2",
                                 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected value leaves the code out, so the comparison also requires that the conversion
    // error carries no system code.
    EXPECT_EQ(
        CaptureError([&] { StrToInt(c.text); }),
        (CapturedError{"EConvertError", "„" + c.text + "” nie jest poprawną liczbą całkowitą."}));
  }
}

TEST(IntToStr, WritesEverySixtyFourBitValue) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-17), "-17");
  // This is 2 to the power of 32, which would come out as "0" if the value were narrowed to 32
  // bits on the way.
  EXPECT_EQ(IntToStr(4294967296), "4294967296");
  // The smallest value has no positive counterpart in 64 bits, so it cannot be written by negating
  // it and adding a minus sign.
  EXPECT_EQ(IntToStr(kInt64Min), "-9223372036854775808");
}

TEST(Format, FormatsIntegers) {
  struct Case {
    const char* name;
    const char* format;
    // An initializer_list does not own its numbers. The braces inside the table keep them alive as
    // long as the table itself; a Case filled from a list made elsewhere could be left pointing at
    // numbers that are gone.
    std::initializer_list<std::int64_t> arguments;
    const char* expected;
  };
  // The width counts the sign: -42 with "%05d" gives "-0042", five characters in all, and 7 with
  // "%+06d" gives "+00007", six. A width smaller than the number never cuts it, so -123 with "%1d"
  // stays whole.
  const Case cases[] = {
      {"plain text", "Za mało okien.", {}, "Za mało okien."},
      {"one conversion", "Okien: %d.", {5}, "Okien: 5."},
      {"two conversions", "%d x %d", {800, -600}, "800 x -600"},
      {"width pads with blanks", "[%5d]", {42}, "[   42]"},
      {"width narrower than the number", "[%1d]", {-123}, "[-123]"},
      {"minus aligns left", "[%-5d]", {42}, "[42   ]"},
      {"zero pads after the sign", "[%05d]", {-42}, "[-0042]"},
      {"minus wins over zero", "[%-05d]", {3}, "[3    ]"},
      {"plus sign", "[%+d]", {7}, "[+7]"},
      {"blank sign", "[% d]", {7}, "[ 7]"},
      {"plus wins over blank", "[%+ d]", {7}, "[+7]"},
      {"plus and zero with width", "[%+06d]", {7}, "[+00007]"},
      {"percent signs", "%%d %d%%", {1}, "%d 1%"},
      {"most negative value", "%d", {kInt64Min}, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format(c.format, c.arguments), c.expected);
  }
}

TEST(Format, RejectsWhatItCannotFormatNamingTheFormat) {
  struct Case {
    const char* name;
    const char* format;
    std::initializer_list<std::int64_t> arguments;
    const char* message;
  };
  // Each message quotes the whole format, not just the conversion that failed. The number of
  // arguments must match exactly: one too many is an error just as one too few is, even when the
  // format has no conversions.
  const Case cases[] = {
      {"string conversion", "%s", {1}, "Format „%s” zawiera nieobsługiwaną konwersję."},
      {"pointer write", "%n", {1}, "Format „%n” zawiera nieobsługiwaną konwersję."},
      {"hexadecimal", "%x", {1}, "Format „%x” zawiera nieobsługiwaną konwersję."},
      {"precision", "%.2d", {1}, "Format „%.2d” zawiera nieobsługiwaną konwersję."},
      {"width from an argument", "%*d", {1, 2}, "Format „%*d” zawiera nieobsługiwaną konwersję."},
      {"length modifier", "%ld", {1}, "Format „%ld” zawiera nieobsługiwaną konwersję."},
      {"percent at the end", "100%", {}, "Format „100%” zawiera nieobsługiwaną konwersję."},
      {"width without conversion", "%5", {1}, "Format „%5” zawiera nieobsługiwaną konwersję."},
      {"huge width", "%99999999999d", {1}, "Szerokość w formacie „%99999999999d” jest za duża."},
      {"too few arguments", "%d %d", {1}, "Za mało argumentów dla formatu „%d %d”."},
      {"no arguments", "%d", {}, "Za mało argumentów dla formatu „%d”."},
      {"too many arguments", "%d", {1, 2}, "Za dużo argumentów dla formatu „%d”."},
      {"arguments without conversions", "tekst", {1}, "Za dużo argumentów dla formatu „tekst”."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptureError([&] { Format(c.format, c.arguments); }),
              (CapturedError{"EConvertError", c.message}));
  }
}

TEST(CheckedArithmetic, ComputesWhatFitsAndTrapsWhatDoesNot) {
  struct Case {
    const char* name;
    std::function<int()> action;
    // Rows that expect an error hold 0 here, the value the result keeps when the action throws
    // before assigning it. No successful row expects 0, so the two outcomes cannot be confused.
    int result;
    CapturedError error;
  };
  const auto overflow = [](const std::string& operation) {
    return CapturedError{"EIntOverflow",
                         "Wynik działania " + operation + " nie mieści się w liczbie całkowitej."};
  };
  const auto outOfRange = [](const std::string& value) {
    return CapturedError{"ERangeError",
                         "Wartość " + value + " jest poza zakresem liczby całkowitej."};
  };
  // The products sit on both sides of the limit 2147483647: 5 * 429496729 is 2147483645 and fits,
  // while 5 * 429496730 is 2147483650 and does not. Negating the smallest int gives 2147483648,
  // one too many. The values for CheckedNarrow are widened to 64 bits before the 1 is added or
  // subtracted, as the step would otherwise overflow in int. An empty error means that nothing may
  // be raised.
  const Case cases[] = {
      {"sum at the largest", [] { return CheckedAdd(kIntMax - 1, 1); }, kIntMax, {}},
      {"sum of both ends", [] { return CheckedAdd(kIntMin, kIntMax); }, -1, {}},
      {"sum past the largest", [] { return CheckedAdd(kIntMax, 1); }, 0,
       overflow("2147483647 + 1")},
      {"sum below the smallest", [] { return CheckedAdd(kIntMin, -1); }, 0,
       overflow("-2147483648 + -1")},
      {"product just below the largest",
       [] { return CheckedMultiply(5, 429496729); },
       2147483645,
       {}},
      {"negated largest", [] { return CheckedMultiply(-1, kIntMax); }, -kIntMax, {}},
      {"product past the largest", [] { return CheckedMultiply(5, 429496730); }, 0,
       overflow("5 * 429496730")},
      {"negated smallest", [] { return CheckedMultiply(-1, kIntMin); }, 0,
       overflow("-1 * -2147483648")},
      {"narrowed smallest", [] { return CheckedNarrow(kIntMin); }, kIntMin, {}},
      {"narrowed largest", [] { return CheckedNarrow(kIntMax); }, kIntMax, {}},
      {"narrowed one past the largest", [] { return CheckedNarrow(std::int64_t{kIntMax} + 1); }, 0,
       outOfRange("2147483648")},
      {"narrowed one below the smallest", [] { return CheckedNarrow(std::int64_t{kIntMin} - 1); },
       0, outOfRange("-2147483649")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    EXPECT_EQ(CaptureError([&] { result = c.action(); }), c.error);
    EXPECT_EQ(result, c.result);
  }
}

TEST(ChangeFileExt, ReplacesTheExtensionOfTheLastElement) {
  struct Case {
    const char* name;
    const char* path;
    const char* expected;
  };
  // Only a dot after the last slash starts an extension. Cutting "/opt/kafran.d/kafran" at its
  // last dot regardless would give "/opt/kafran.txt". A leading dot counts as well, so ".kafran"
  // is replaced entirely.
  const Case cases[] = {
      {"no extension", "/opt/kafran/kafran", "/opt/kafran/kafran.txt"},
      {"one extension", "/opt/kafran/kafran.exe", "/opt/kafran/kafran.txt"},
      {"only the last extension", "kafran.tar.gz", "kafran.tar.txt"},
      {"dot in a folder only", "/opt/kafran.d/kafran", "/opt/kafran.d/kafran.txt"},
      {"name that is all extension", "/opt/.kafran", "/opt/.txt"},
      {"empty path", "", ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangeFileExt(c.path, ".txt"), c.expected);
  }
}

TEST(FileExists, TellsFilesFromFoldersAndNothing) {
  const TemporaryFolder folder("kafran-sysutils");
  WriteBytes(folder.Path() / "plik.txt", "x");

  EXPECT_TRUE(FileExists(folder.Path() / "plik.txt"));
  EXPECT_FALSE(FileExists(folder.Path()));
  EXPECT_FALSE(FileExists(folder.Path() / "brak.txt"));
  // A link to nothing is no file yet; a loop of links is something that cannot be read,
  // and must not pass for a missing file that a save may create.
  std::filesystem::create_symlink("brak.txt", folder.Path() / "wiszacy.txt");
  // The link names itself, as a relative target is resolved from the link's own folder, so
  // following it ends in an error other than "not found".
  std::filesystem::create_symlink("petla.txt", folder.Path() / "petla.txt");
  EXPECT_FALSE(FileExists(folder.Path() / "wiszacy.txt"));
  EXPECT_TRUE(FileExists(folder.Path() / "petla.txt"));
  // The same unreadable entry gets opposite answers: FileExists says yes, while DirectoryExists
  // says yes only to a folder it can confirm.
  EXPECT_FALSE(DirectoryExists(folder.Path() / "petla.txt"));
}

}  // namespace
