/*
 * Checks the text form of a host window's name, a fixed prefix followed by a process id and a
 * serial: HostWindowItem writes it, and ParseHostWindowDisplayName reads it back or gives nullopt
 * for any text that strays from that form.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "RunningObjectNames.h"

namespace {

struct NameCase {
  const char* name;
  std::u16string_view displayName;
  std::optional<HostWindowName> window;
};

// The limits come in pairs: 4294967295 and 18446744073709551615 are the largest 32-bit and 64-bit
// values and are taken, while one more in either place gives nullopt, not a wrapped number.
const NameCase kNameCases[] = {
    {"a host's first window", u"!Kafran.Browser.4242.1", HostWindowName{4242, 1}},
    {"the largest process id and serial", u"!Kafran.Browser.4294967295.18446744073709551615",
     HostWindowName{4294967295U, 18446744073709551615U}},
    {"a process id beyond 32 bits", u"!Kafran.Browser.4294967296.1", std::nullopt},
    {"a serial beyond 64 bits", u"!Kafran.Browser.1.18446744073709551616", std::nullopt},
    {"a leading zero", u"!Kafran.Browser.0042.1", std::nullopt},
    {"a sign", u"!Kafran.Browser.+42.1", std::nullopt},
    {"no serial", u"!Kafran.Browser.42", std::nullopt},
    {"an empty serial", u"!Kafran.Browser.42.", std::nullopt},
    {"a third part", u"!Kafran.Browser.42.1.2", std::nullopt},
    {"a letter", u"!Kafran.Browser.42.1a", std::nullopt},
    {"a full-width digit", u"!Kafran.Browser.42.\uFF11", std::nullopt},
    {"without the item's delimiter", u"Kafran.Browser.42.1", std::nullopt},
    {"another program's object", u"!Other.Browser.42.1", std::nullopt},
    {"a file moniker", u"C:\\Kafran.Browser.42.1", std::nullopt},
};

TEST(RunningObjectNames, OnlyAHostsWindowNamesAreTaken) {
  for (const NameCase& testCase : kNameCases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(ParseHostWindowDisplayName(testCase.displayName), testCase.window);
  }
}

// HostWindowItem writes no leading "!", so the display name read back here has the delimiter put
// in front of the same item.
TEST(RunningObjectNames, AnItemReadsBackAsItsWindow) {
  const HostWindowName window{31337, 12};
  EXPECT_EQ(HostWindowItem(window), "Kafran.Browser.31337.12");
  EXPECT_EQ(ParseHostWindowDisplayName(u"!Kafran.Browser.31337.12"), window);
}

}  // namespace
