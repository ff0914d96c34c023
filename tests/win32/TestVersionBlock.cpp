/*
 * Reads generated version blocks back with a separate reader and compares them with the source
 * data. The blocks are built at compile time into arrays of the computed size; at run time Reader
 * walks the nested nodes into a tree of Node, checking bounds as it goes. The test then goes down
 * that tree to the fixed part, the string table and the translation pair. A broken layout can show
 * as std::runtime_error, wrong content as a failed expectation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/VersionBlock.h"

namespace {

// A node of a version block as a reader that knows only the layout finds it.
struct Node {
  std::size_t start = 0;
  WORD length = 0;
  // Counted in 16-bit units when type is 1, in bytes otherwise.
  WORD valueLength = 0;
  WORD type = 0;
  std::u16string key;
  std::size_t valueStart = 0;
  std::vector<Node> children;
};

class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  WORD Word(std::size_t at) const {
    Need(at + 2, bytes_.size());
    return static_cast<WORD>(bytes_[at] | bytes_[at + 1] << 8);
  }

  // The lower half comes first: bytes 03 00 02 00 give 0x00020003.
  DWORD Dword(std::size_t at) const { return DWORD{Word(at)} | DWORD{Word(at + 2)} << 16; }

  // Stops at the first zero and raises if end comes before it.
  std::u16string Text(std::size_t at, std::size_t end) const {
    std::u16string text;
    for (;; at += 2) {
      Need(at + 2, end);
      const WORD character = Word(at);
      if (character == 0) {
        return text;
      }
      text.push_back(static_cast<char16_t>(character));
    }
  }

  // Reads the node at start, which must end by end, with its children.
  Node Read(std::size_t start, std::size_t end) const {
    if (start % 4 != 0) {
      throw std::runtime_error("node not on a 32-bit boundary");
    }
    Node node;
    node.start = start;
    node.length = Word(start);
    node.valueLength = Word(start + 2);
    node.type = Word(start + 4);
    // A length too small for three words and a terminated key makes Text raise below, so a zero
    // length cannot keep the child loop from advancing.
    const std::size_t nodeEnd = start + node.length;
    Need(nodeEnd, end);
    node.key = Text(start + 6, nodeEnd);
    // Three words, the key and its zero, rounded up: for VS_VERSION_INFO 6 + 2 * 16 = 38 becomes
    // 40.
    node.valueStart = Aligned(start + 6 + 2 * (node.key.size() + 1));
    const std::size_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
    Need(node.valueStart + valueBytes, nodeEnd);
    // Children fill the rest of the node, each starting on a multiple of 4. In the ProductName
    // node the value Ab runs from 32 to 38, so the next string starts at 40.
    for (std::size_t child = Aligned(node.valueStart + valueBytes); child < nodeEnd;) {
      node.children.push_back(Read(child, nodeEnd));
      child = Aligned(child + node.children.back().length);
    }
    return node;
  }

 private:
  // Rounds up to a multiple of 4: 38 gives 40, and 40 stays.
  static std::size_t Aligned(std::size_t at) { return (at + 3) / 4 * 4; }

  static void Need(std::size_t until, std::size_t end) {
    if (until > end) {
      throw std::runtime_error("read past the end of a node");
    }
  }

  const std::vector<std::uint8_t>& bytes_;
};

constexpr VersionBlockSource kStamped{{65535, 1, 2, 3}, {1, 2, 0, 2}, u"Kafran — próba"};
// The array size is a template argument, so it is worked out from the same source first. Being
// constexpr, a block that cannot be built at compile time stops the compilation.
constexpr auto kStampedBlock = BuildVersionBlock<VersionBlockSize(kStamped)>(kStamped);
constexpr VersionBlockSource kUnnamed{{0, 0, 0, 0}, {0, 0, 0, 0}, u""};
constexpr auto kUnnamedBlock = BuildVersionBlock<VersionBlockSize(kUnnamed)>(kUnnamed);
constexpr VersionBlockSource kEvenName{{10, 200, 3000, 40000}, {1, 0, 0, 0}, u"Ab"};
constexpr auto kEvenNameBlock = BuildVersionBlock<VersionBlockSize(kEvenName)>(kEvenName);

TEST(VersionBlock, ReadsBackAsAVersionResource) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Each word packs two parts, the first in the upper half: 10 and 200 give 0x000A00C8, 3000 and
    // 40000 give 0x0BB89C40.
    DWORD fileMs, fileLs, productMs, productLs;
    std::u16string productName, fileVersion, productVersion;
  } cases[] = {
      {"parts above 32767, a name beyond ASCII",
       {kStampedBlock.begin(), kStampedBlock.end()},
       0xFFFF0001,
       0x00020003,
       0x00010002,
       0x00000002,
       u"Kafran — próba",
       u"65535.1.2.3",
       u"1.2.0.2"},
      {"zeros and an empty name",
       {kUnnamedBlock.begin(), kUnnamedBlock.end()},
       0,
       0,
       0,
       0,
       u"",
       u"0.0.0.0",
       u"0.0.0.0"},
      // A name of even length ends off a 32-bit boundary, so the next string is padded.
      {"a name that needs padding after it",
       {kEvenNameBlock.begin(), kEvenNameBlock.end()},
       0x000A00C8,
       0x0BB89C40,
       0x00010000,
       0,
       u"Ab",
       u"10.200.3000.40000",
       u"1.0.0.0"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Reader reader(test.bytes);
    const Node root = reader.Read(0, test.bytes.size());

    EXPECT_EQ(root.length, test.bytes.size());
    EXPECT_EQ(test.bytes.size() % 4, 0u);
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    EXPECT_EQ(root.type, 0);
    EXPECT_EQ(root.valueLength, 52);
    // The version stamp copies the fixed block from this offset without looking.
    ASSERT_EQ(root.valueStart, 40u);
    const DWORD fixed[13] = {0xFEEF04BD,
                             0x00010000,
                             test.fileMs,
                             test.fileLs,
                             test.productMs,
                             test.productLs,
                             0x3F,
                             0,
                             0x00040004,
                             1,
                             0,
                             0,
                             0};
    for (std::size_t word = 0; word < 13; ++word) {
      EXPECT_EQ(reader.Dword(40 + 4 * word), fixed[word]) << "word " << word;
    }

    // The counts are asserted, not just expected, since the indexing after them would run past a
    // short vector.
    ASSERT_EQ(root.children.size(), 2u);
    const Node& stringFileInfo = root.children[0];
    EXPECT_EQ(stringFileInfo.key, u"StringFileInfo");
    EXPECT_EQ(stringFileInfo.type, 1);
    ASSERT_EQ(stringFileInfo.children.size(), 1u);
    const Node& table = stringFileInfo.children[0];
    EXPECT_EQ(table.key, u"041504B0");
    ASSERT_EQ(table.children.size(), 3u);
    const std::u16string strings[3][2] = {{u"ProductName", test.productName},
                                          {u"FileVersion", test.fileVersion},
                                          {u"ProductVersion", test.productVersion}};
    for (std::size_t index = 0; index < 3; ++index) {
      const Node& string = table.children[index];
      EXPECT_EQ(string.key, strings[index][0]);
      EXPECT_EQ(string.type, 1);
      // The length includes the terminating zero: 65535.1.2.3 has 11 characters, so 12.
      EXPECT_EQ(string.valueLength, strings[index][1].size() + 1);
      EXPECT_EQ(reader.Text(string.valueStart, string.start + string.length), strings[index][1]);
    }

    const Node& varFileInfo = root.children[1];
    EXPECT_EQ(varFileInfo.key, u"VarFileInfo");
    ASSERT_EQ(varFileInfo.children.size(), 1u);
    const Node& translation = varFileInfo.children[0];
    EXPECT_EQ(translation.key, u"Translation");
    EXPECT_EQ(translation.type, 0);
    EXPECT_EQ(translation.valueLength, 4);
    // The same pair as in the table's key 041504B0, where 0x04B0 is 1200.
    EXPECT_EQ(reader.Word(translation.valueStart), 0x0415);
    EXPECT_EQ(reader.Word(translation.valueStart + 2), 1200);
  }
}

}  // namespace
