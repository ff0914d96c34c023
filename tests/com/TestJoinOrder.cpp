#include <gtest/gtest.h>

#include <string_view>

#include "bus/JoinOrder.h"

namespace {

struct OrderCase {
  const char* name;
  std::string_view earlier;
  std::string_view later;
};

// Each pair is in join order: the first joined before the second, never the reverse.
constexpr OrderCase kOrderCases[] = {
    {"one digit before two, where text would say otherwise", ":1.9", ":1.10"},
    {"same length compared digit by digit", ":1.10", ":1.11"},
    {"the first number decides before the second", ":1.99", ":2.0"},
    {"first numbers of different lengths", ":9.5", ":10.1"},
    {"numbers beyond 64 bits", ":1.99999999999999999999", ":1.100000000000000000000"},
    {"leading zeros do not lengthen a number", ":1.009", ":1.10"},
    {"a well-formed name before one without the dot", ":1.5", ":15"},
    {"a well-formed name before one without the colon", ":1.500", "1.2"},
    {"a well-formed name before one with a letter", ":1.7", ":1.x"},
    {"names of another form by their text", ":a", ":b"},
};

TEST(JoinOrder, OrdersUniqueNamesByTheirNumbers) {
  for (const auto& testCase : kOrderCases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_TRUE(JoinedBefore(testCase.earlier, testCase.later));
    EXPECT_FALSE(JoinedBefore(testCase.later, testCase.earlier));
  }
}

TEST(JoinOrder, NameDoesNotJoinBeforeItself) {
  for (const std::string_view name : {":1.10", ":x"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(JoinedBefore(name, name));
  }
}

// A surprise worth writing down: ":1.01" and ":1.1" carry the same numbers; they are
// still told apart, by their text, so that sorting stays a strict order.
TEST(JoinOrder, EqualNumbersFallBackToText) {
  EXPECT_TRUE(JoinedBefore(":1.01", ":1.1"));
  EXPECT_FALSE(JoinedBefore(":1.1", ":1.01"));
}

}  // namespace
