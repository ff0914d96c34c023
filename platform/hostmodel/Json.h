#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A JSON value as the extension and the host exchange them: strict RFC 8259 text in
// UTF-8, numbers as doubles (as JavaScript has them). The reader takes nothing it cannot
// vouch for (invalid UTF-8, a nesting deeper than kDeepestNesting, trailing text), and
// every integer read from it is checked against the range its caller asks for, so that a
// peer's 1e308 never reaches a cast.
class Json {
 public:
  using Array = std::vector<Json>;
  // Members in the order given; a key given twice reads as its last value, as in
  // JavaScript.
  using Object = std::vector<std::pair<std::string, Json>>;

  static constexpr int kDeepestNesting = 256;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  Json(int value) : value_(static_cast<double>(value)) {}
  Json(std::int64_t value) : value_(static_cast<double>(value)) {}
  Json(double value) : value_(value) {}
  Json(const char* text) : value_(std::string(text)) {}
  Json(std::string text) : value_(std::move(text)) {}
  Json(Array items) : value_(std::make_shared<Array>(std::move(items))) {}
  Json(Object members) : value_(std::make_shared<Object>(std::move(members))) {}
  Json(std::initializer_list<std::pair<const char*, Json>> members);

  // The value the text holds, or nothing when it is not exactly one JSON value.
  static std::optional<Json> Parse(std::string_view text);
  // Compact JSON text; a number that is not finite is written as null.
  std::string Text() const;

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsBool() const { return std::holds_alternative<bool>(value_); }
  bool IsNumber() const { return std::holds_alternative<double>(value_); }
  bool IsString() const { return std::holds_alternative<std::string>(value_); }
  bool IsArray() const { return std::holds_alternative<std::shared_ptr<Array>>(value_); }
  bool IsObject() const { return std::holds_alternative<std::shared_ptr<Object>>(value_); }

  // The value, or the fallback when it is of another kind.
  bool BoolOr(bool fallback) const;
  double NumberOr(double fallback) const;
  // An integral number within [lowest, highest]; nothing for any other value.
  std::optional<std::int64_t> Integer(std::int64_t lowest, std::int64_t highest) const;
  // An integral number that fits an int, or the fallback.
  int IntOr(int fallback) const;
  // The text, or empty for any other kind.
  const std::string& StringOr() const;
  // The items, or none for any other kind.
  const Array& Items() const;
  // The members, or none for any other kind.
  const Object& Members() const;

  // The member's value (the last one of that key), or null when there is none or this is
  // not an object.
  const Json& operator[](std::string_view key) const;
  bool Has(std::string_view key) const;
  // Sets the member, replacing a value the key has; this must be an object.
  void Set(std::string_view key, Json value);

  friend bool operator==(const Json& a, const Json& b);

 private:
  const Json* Find(std::string_view key) const;
  void Write(std::string& out) const;

  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      value_;
};
