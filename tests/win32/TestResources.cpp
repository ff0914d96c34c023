/*
 * Takes the resource calls in the order a caller uses them, from FindResourceA to the bytes,
 * against the resources linked into this program. Lookups must match type and name together, given
 * as numbers or as # texts, and a miss must give null and set the last error. The last test reads
 * the raw version block to check its layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Errors.h"
#include "Modules.h"
#include "Resources.h"

namespace {

// The bytes of a found resource, through the calls a caller makes.
std::string Bytes(HRSRC resource) {
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  EXPECT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  // The length has to come from SizeofResource, as the data "abc" carries no terminating zero.
  return std::string(bytes, SizeofResource(nullptr, resource));
}

// This program is linked with a version block (1.2.0.2) and with two resources of type 10:
// "abc" as 7 and "12" as 1.
TEST(Resources, FindsEachResourceByTypeAndName) {
  const HMODULE program = GetModuleHandle(nullptr);
  const struct {
    const char* name;
    HMODULE module;
    // Numbers in # texts are decimal, so #010 is 10 and not octal 8.
    const char* resourceName;
    const char* type;
    std::string bytes;
  } cases[] = {
      {"numbers, this program", nullptr, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10), "abc"},
      {"numbers, this program by handle", program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10), "12"},
      {"numbers as texts", nullptr, "#7", "#10", "abc"},
      {"leading zeros in a text", nullptr, "#0001", "#010", "12"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const HRSRC resource = FindResourceA(test.module, test.resourceName, test.type);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Bytes(resource), test.bytes);
  }
}

TEST(Resources, FindsNothingForWhatIsNotThere) {
  int notAModule = 0;
  const struct {
    const char* name;
    HMODULE module;
    // The near misses catch loose parsing: 65543 is 65536 + 7 and would become the existing 7 if
    // cut to 16 bits, as would #7a if reading stopped at the letter.
    const char* resourceName;
    const char* type;
  } cases[] = {
      {"a name of another type", nullptr, MAKEINTRESOURCEA(7), RT_VERSION},
      {"a type without that name", nullptr, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(10)},
      {"a name given as text", nullptr, "LETTERS", MAKEINTRESOURCEA(10)},
      {"a number above 16 bits", nullptr, "#65543", MAKEINTRESOURCEA(10)},
      {"a number with a letter", nullptr, "#7a", MAKEINTRESOURCEA(10)},
      {"a bare hash", nullptr, "#", MAKEINTRESOURCEA(10)},
      {"another module", reinterpret_cast<HMODULE>(&notAModule), MAKEINTRESOURCEA(7),
       MAKEINTRESOURCEA(10)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    SetLastError(0);
    EXPECT_EQ(FindResourceA(test.module, test.resourceName, test.type), nullptr);
    EXPECT_NE(GetLastError(), 0u);
  }
}

TEST(Resources, RefusesAHandleItDidNotGive) {
  int notAResource = 0;
  const auto forged = reinterpret_cast<HRSRC>(&notAResource);
  SetLastError(0);
  EXPECT_EQ(LoadResource(nullptr, forged), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  SetLastError(0);
  EXPECT_EQ(SizeofResource(nullptr, forged), 0u);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(Resources, HoldsTheVersionBlockTheBuildMade) {
  const HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_VERSION);
  ASSERT_NE(resource, nullptr);
  const std::string block = Bytes(resource);
  // The header takes 40 bytes and the fixed part 52, so the reads below stay inside the block.
  ASSERT_GE(block.size(), 92u);
  const auto word = [&block](std::size_t at) {
    // Little-endian; the bytes go through uint8_t first so that a signed char of 0x80 or more does
    // not spread its sign into the upper half.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(block[at]) |
                                      static_cast<std::uint8_t>(block[at + 1]) << 8);
  };
  EXPECT_EQ(word(0), block.size());
  EXPECT_EQ(word(2), 52);
  const std::u16string key = u"VS_VERSION_INFO";
  for (std::size_t index = 0; index < key.size(); ++index) {
    // The key starts after three words; its 15 characters and a zero end at 6 + 32 = 38, and
    // padding brings the fixed part to 40.
    EXPECT_EQ(word(6 + 2 * index), key[index]);
  }
  // The signature, then the file version words 0x00010002 and 0x00000002.
  EXPECT_EQ(block.substr(40, 4), std::string("\xBD\x04\xEF\xFE", 4));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(block.substr(48, 8), std::string("\x02\x00\x01\x00\x02\x00\x00\x00", 8));
}

}  // namespace
