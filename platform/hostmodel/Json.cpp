/*
 * Parses and writes JSON and gives lenient access to its values. Parse runs Reader, a recursive
 * descent that gives up at the first error; Text walks a value back out through Write. The reading
 * accessors answer a wrong type or a missing key with a fallback or a shared empty constant, so
 * lookups can be chained without checks. Arrays and objects sit behind shared pointers, which
 * copies share until Set changes one of them.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// A reader over the whole text, one value at a time; every step checks before it looks.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Only white space may follow the value, so "1 2" is refused as a whole.
  std::optional<Json> Document() {
    std::optional<Json> value = Value(0);
    SkipSpace();
    if (!value || at_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  std::optional<Json> Value(int depth) {
    SkipSpace();
    // The outermost value has depth 0, and one at exactly kDeepestNesting still passes. The bound
    // keeps a text of endless '[' from using up the stack.
    if (at_ >= text_.size() || depth > Json::kDeepestNesting) {
      return std::nullopt;
    }
    switch (text_[at_]) {
      case '{':
        return ObjectValue(depth);
      case '[':
        return ArrayValue(depth);
      case '"': {
        std::optional<std::string> text = String();
        return text ? std::optional<Json>(Json(std::move(*text))) : std::nullopt;
      }
      case 't':
        return Word("true") ? std::optional<Json>(Json(true)) : std::nullopt;
      case 'f':
        return Word("false") ? std::optional<Json>(Json(false)) : std::nullopt;
      case 'n':
        return Word("null") ? std::optional<Json>(Json(nullptr)) : std::nullopt;
      default:
        return Number();
    }
  }

  // Entered with at_ on the brace. The empty object is taken before the loop, because after a
  // comma another key is required: {"a":1,} fails when '}' stands where a quote must. Repeated
  // keys are all kept, in order.
  std::optional<Json> ObjectValue(int depth) {
    ++at_;
    Json::Object members;
    SkipSpace();
    if (Take('}')) {
      return Json(std::move(members));
    }
    do {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') {
        return std::nullopt;
      }
      std::optional<std::string> key = String();
      SkipSpace();
      if (!key || !Take(':')) {
        return std::nullopt;
      }
      std::optional<Json> value = Value(depth + 1);
      if (!value) {
        return std::nullopt;
      }
      members.emplace_back(std::move(*key), std::move(*value));
      SkipSpace();
    } while (Take(','));
    if (!Take('}')) {
      return std::nullopt;
    }
    return Json(std::move(members));
  }

  std::optional<Json> ArrayValue(int depth) {
    ++at_;
    Json::Array items;
    SkipSpace();
    if (Take(']')) {
      return Json(std::move(items));
    }
    do {
      // After a comma a value must follow: in [1,] the ']' reaches Number, which finds no digit
      // and refuses it.
      std::optional<Json> item = Value(depth + 1);
      if (!item) {
        return std::nullopt;
      }
      items.push_back(std::move(*item));
      SkipSpace();
    } while (Take(','));
    if (!Take(']')) {
      return std::nullopt;
    }
    return Json(std::move(items));
  }

  // The grammar's number, checked by hand: from_chars alone would also take "01", "+1",
  // ".5" and "1.".
  std::optional<Json> Number() {
    const std::size_t start = at_;
    Take('-');
    // A leading 0 ends the whole part: in "01" the 0 is the number, and the 1 left behind makes
    // the caller refuse the text.
    if (!Take('0') && !Digits()) {
      return std::nullopt;
    }
    if (Take('.') && !Digits()) {
      return std::nullopt;
    }
    if (Take('e') || Take('E')) {
      // At most one sign is taken, so "1e+-5" fails at Digits.
      if (!Take('+')) {
        Take('-');
      }
      if (!Digits()) {
        return std::nullopt;
      }
    }
    double value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    const auto [end, error] = std::from_chars(first, last, value);
    // A number beyond a double's range, either way, is refused rather than rounded: the
    // extension never sends one.
    if (end != last || error != std::errc()) {
      return std::nullopt;
    }
    return Json(value);
  }

  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      ++at_;
    }
    // False when no digit was there, which is how "-", "1." and "1e" are refused.
    return at_ > start;
  }

  // Entered with at_ on the opening quote and left just past the closing one. Escapes are decoded
  // and bytes from 0x80 up are checked, so what it returns is well-formed UTF-8. A raw control
  // character or a missing closing quote gives nothing.
  std::optional<std::string> String() {
    ++at_;
    std::string out;
    while (at_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return out;
      }
      if (byte < 0x20) {
        return std::nullopt;
      }
      if (byte == '\\') {
        if (!Escape(out)) {
          return std::nullopt;
        }
      } else if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        ++at_;
      } else if (!Utf8Sequence(out)) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Entered with at_ on the backslash; on success at_ stands after the whole escape, which for a
  // surrogate pair is both of its halves.
  bool Escape(std::string& out) {
    ++at_;
    if (at_ >= text_.size()) {
      return false;
    }
    const char kind = text_[at_++];
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        out.push_back(kind);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::optional<char32_t> unit = Hex4();
    if (!unit) {
      return false;
    }
    char32_t code = *unit;
    if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
      const std::size_t before = at_;
      at_ += 2;
      const std::optional<char32_t> low = Hex4();
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
      } else {
        at_ = before;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      // JavaScript strings may hold a lone surrogate, which UTF-8 cannot.
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
    return true;
  }

  std::optional<char32_t> Hex4() {
    // at_ never goes past the end of the text, so this subtraction cannot wrap around.
    if (text_.size() - at_ < 4) {
      return std::nullopt;
    }
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char digit = text_[at_++];
      value <<= 4;
      if (digit >= '0' && digit <= '9') {
        value |= static_cast<char32_t>(digit - '0');
      } else if (digit >= 'a' && digit <= 'f') {
        value |= static_cast<char32_t>(digit - 'a' + 10);
      } else if (digit >= 'A' && digit <= 'F') {
        value |= static_cast<char32_t>(digit - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  // One well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF),
  // copied as it is.
  bool Utf8Sequence(std::string& out) {
    const auto lead = static_cast<unsigned char>(text_[at_]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, bytes from 0x80 to 0xBF only continue a
    // sequence, and 0xF5 and above would lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1FU;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0FU;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07U;
      lowest = 0x10000;
    } else {
      return false;
    }
    if (text_.size() - at_ < length) {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xC0U) != 0x80U) {
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = (code << 6) | (next & 0x3FU);
    }
    // The overlong E0 80 80 passes the byte checks but gives 0, below the 0x800 that needs three
    // bytes.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    out.append(text_.substr(at_, length));
    at_ += length;
    return true;
  }

  // Expects a code point that is no surrogate and at most 0x10FFFF, as Escape ensures. U+00E9
  // takes the second branch and becomes C3 A9.
  static void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // substr stops at the end of the text, so a shorter rest just compares unequal. What follows the
  // word is not looked at: "trueish" leaves "ish" for the caller to refuse.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  // Moves only on a match, so callers can try one character after another at the same place.
  bool Take(char expected) {
    if (at_ < text_.size() && text_[at_] == expected) {
      ++at_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Only a view: the text must outlive the reader, as it does within Parse.
  std::string_view text_;
  std::size_t at_ = 0;
};

void WriteString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, 0xC3 would be negative and pass for a control character without this
    // cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      // A backslash, "u", four digits and the closing zero fill 7 of the 8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// JSON has no infinity or NaN; they are written as null and so do not read back as numbers.
void WriteNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  // Ample room: the shortest form of a double needs at most 24 characters, as in
  // -2.2250738585072014e-308.
  char text[32];
  // The shortest text that reads back as the same double.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, error == std::errc() ? end : text);
}

// The accessors return references, so a missing value needs an object that outlasts the call;
// these four serve for that.
const Json kNull;
const std::string kNoText;
const Json::Array kNoItems;
const Json::Object kNoMembers;

}  // namespace

Json::Json(std::initializer_list<std::pair<const char*, Json>> members) {
  Object object;
  object.reserve(members.size());
  for (const auto& [key, value] : members) {
    object.emplace_back(key, value);
  }
  value_ = std::make_shared<Object>(std::move(object));
}

std::optional<Json> Json::Parse(std::string_view text) {
  return Reader(text).Document();
}

std::string Json::Text() const {
  std::string out;
  Write(out);
  return out;
}

void Json::Write(std::string& out) const {
  if (IsNull()) {
    out.append("null");
  } else if (const bool* value = std::get_if<bool>(&value_)) {
    out.append(*value ? "true" : "false");
  } else if (const double* number = std::get_if<double>(&value_)) {
    WriteNumber(out, *number);
  } else if (const std::string* text = std::get_if<std::string>(&value_)) {
    WriteString(out, *text);
  } else if (IsArray()) {
    out.push_back('[');
    bool first = true;
    for (const Json& item : Items()) {
      // exchange returns the old value, so the comma is left out before the first item only.
      if (!std::exchange(first, false)) {
        out.push_back(',');
      }
      item.Write(out);
    }
    out.push_back(']');
  } else {
    out.push_back('{');
    bool first = true;
    // Members are written in stored order, with any repeated keys, so parsing and writing again
    // keeps both.
    for (const auto& [key, value] : Members()) {
      if (!std::exchange(first, false)) {
        out.push_back(',');
      }
      WriteString(out, key);
      out.push_back(':');
      value.Write(out);
    }
    out.push_back('}');
  }
}

bool Json::BoolOr(bool fallback) const {
  const bool* value = std::get_if<bool>(&value_);
  return value != nullptr ? *value : fallback;
}

double Json::NumberOr(double fallback) const {
  const double* value = std::get_if<double>(&value_);
  return value != nullptr ? *value : fallback;
}

// Gives a value only for a whole number within both bounds: from 1 to 10, 3.0 gives 3, while 3.5,
// 11 and the text "3" give nothing.
std::optional<std::int64_t> Json::Integer(std::int64_t lowest, std::int64_t highest) const {
  const double* value = std::get_if<double>(&value_);
  // Compared as doubles first: only a value known to lie within the range is converted.
  if (value == nullptr || !std::isfinite(*value) || std::trunc(*value) != *value ||
      *value < static_cast<double>(lowest) || *value > static_cast<double>(highest)) {
    return std::nullopt;
  }
  // The bounds themselves may round up as doubles (2^63 - 1 reads as 2^63): a value on a
  // rounded bound is checked again as it converts.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Converting 2^63 to a 64-bit integer would be undefined behaviour, so it is turned away before
  // the cast.
  if (*value >= kTwoTo63) {
    return std::nullopt;
  }
  const auto integer = static_cast<std::int64_t>(*value);
  if (integer < lowest || integer > highest) {
    return std::nullopt;
  }
  return integer;
}

// A number that does not fit gives the fallback, not a cut value: both 2.5 and 1e10 do.
int Json::IntOr(int fallback) const {
  const std::optional<std::int64_t> value =
      Integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return value ? static_cast<int>(*value) : fallback;
}

const std::string& Json::StringOr() const {
  const std::string* text = std::get_if<std::string>(&value_);
  return text != nullptr ? *text : kNoText;
}

const Json::Array& Json::Items() const {
  const auto* items = std::get_if<std::shared_ptr<Array>>(&value_);
  return items != nullptr ? **items : kNoItems;
}

const Json::Object& Json::Members() const {
  const auto* members = std::get_if<std::shared_ptr<Object>>(&value_);
  return members != nullptr ? **members : kNoMembers;
}

const Json* Json::Find(std::string_view key) const {
  const Object& members = Members();
  // Searched from the end, so the last of several equal keys wins, as in JavaScript. The pointer
  // holds only while the object is unchanged.
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->first == key) {
      return &member->second;
    }
  }
  return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
  const Json* found = Find(key);
  return found != nullptr ? *found : kNull;
}

// A member whose value is null counts as present, which operator[] cannot tell from a missing one.
bool Json::Has(std::string_view key) const {
  return Find(key) != nullptr;
}

// Replaces the member Find would return, or appends a new one. The value must already be an
// object: on any other kind std::get throws.
void Json::Set(std::string_view key, Json value) {
  auto& members = std::get<std::shared_ptr<Object>>(value_);
  if (members.use_count() > 1) {
    // Copies share their members until one of them changes.
    members = std::make_shared<Object>(*members);
  }
  for (auto member = members->rbegin(); member != members->rend(); ++member) {
    if (member->first == key) {
      member->second = std::move(value);
      return;
    }
  }
  members->emplace_back(std::string(key), std::move(value));
}

// Arrays and objects are compared by content, because comparing the variants would compare the
// shared pointers' addresses. Order counts for members too: {"a":1,"b":2} differs from
// {"b":2,"a":1}.
bool operator==(const Json& a, const Json& b) {
  if (a.value_.index() != b.value_.index()) {
    return false;
  }
  if (a.IsArray()) {
    return a.Items() == b.Items();
  }
  if (a.IsObject()) {
    return a.Members() == b.Members();
  }
  return a.value_ == b.value_;
}
