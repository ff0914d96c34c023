#include "JoinOrder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The two numbers of a unique name ":A.B", as digit strings without leading zeros.
using JoinKey = std::pair<std::string_view, std::string_view>;

std::optional<std::string_view> Number(std::string_view digits) {
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto firstSignificant = digits.find_first_not_of('0');
  return firstSignificant == std::string_view::npos ? std::string_view()
                                                    : digits.substr(firstSignificant);
}

std::optional<JoinKey> KeyOf(std::string_view uniqueName) {
  if (!uniqueName.starts_with(':')) {
    return std::nullopt;
  }
  const std::string_view numbers = uniqueName.substr(1);
  const auto dot = numbers.find('.');
  if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  const auto major = Number(numbers.substr(0, dot));
  const auto minor = Number(numbers.substr(dot + 1));
  if (!major || !minor) {
    return std::nullopt;
  }
  return JoinKey(*major, *minor);
}

// Digit strings without leading zeros: the shorter is the smaller number.
bool NumberLess(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) {
    return left.size() < right.size();
  }
  return left < right;
}

}  // namespace

bool JoinedBefore(std::string_view left, std::string_view right) {
  const auto leftKey = KeyOf(left);
  const auto rightKey = KeyOf(right);
  if (leftKey && rightKey) {
    if (leftKey->first != rightKey->first) {
      return NumberLess(leftKey->first, rightKey->first);
    }
    if (leftKey->second != rightKey->second) {
      return NumberLess(leftKey->second, rightKey->second);
    }
    return left < right;
  }
  if (leftKey || rightKey) {
    return leftKey.has_value();
  }
  return left < right;
}
