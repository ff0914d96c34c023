/*
 * Converts between integers and decimal text, fills in %d formats, checks int arithmetic and
 * builds paths and message text. Format parses each conversion into flags and a width and hands it
 * with the next argument to Render, which gets bare digits from Digits and sets the sign and
 * padding around them. Input that does not fit raises an exception whose message is put together
 * with Quoted or IntToStr. No state is kept between calls.
 */
#include "SysUtils.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "Exceptions.h"

namespace {

// The magnitude of a value as decimal digits; the most negative value has no positive
// counterpart in its own type, so the digits come from its unsigned magnitude.
std::string Digits(std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    // Negates in unsigned arithmetic, which wraps by definition where negating the signed minimum
    // would overflow: -5 is held as 2^64 - 5, and inverting it and adding 1 gives 5.
    magnitude = ~magnitude + 1;
  }
  // A 64-bit magnitude has at most 20 digits, so to_chars always has room and its error code needs
  // no check.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  return std::string(buffer, result.ptr);
}

struct Conversion {
  bool leftAlign = false;
  bool plusSign = false;
  bool blankSign = false;
  bool zeroPad = false;
  std::size_t width = 0;
};

std::string Render(const Conversion& conversion, std::int64_t value) {
  std::string sign;
  if (value < 0) {
    sign = "-";
  } else if (conversion.plusSign) {
    sign = "+";
  } else if (conversion.blankSign) {
    sign = " ";
  }
  const std::string digits = Digits(value);
  const std::size_t length = sign.size() + digits.size();
  if (conversion.width <= length) {
    return sign + digits;
  }
  const std::size_t padding = conversion.width - length;
  if (conversion.leftAlign) {
    return sign + digits + std::string(padding, ' ');
  }
  // Zeros go between sign and digits, blanks before the sign: -42 at width 6 becomes "-00042" here
  // and "   -42" below. Left alignment was handled first, so it overrides the zero flag.
  if (conversion.zeroPad) {
    return sign + std::string(padding, '0') + digits;
  }
  return std::string(padding, ' ') + sign + digits;
}

}  // namespace

int StrToInt(std::string_view text) {
  std::size_t position = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    position = 1;
  }
  // Catches both empty text and a lone minus sign, neither of which has a digit for the loop to
  // reject.
  if (position == text.size()) {
    throw EConvertError(Quoted(text) + " nie jest poprawną liczbą całkowitą.");
  }
  // The magnitude of the most negative value is one more than the largest value.
  const std::int64_t limit =
      static_cast<std::int64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; position < text.size(); ++position) {
    const char character = text[position];
    if (character < '0' || character > '9') {
      throw EConvertError(Quoted(text) + " nie jest poprawną liczbą całkowitą.");
    }
    // The limit is checked after every digit, so the magnitude is at most 2^31 before it is
    // multiplied and cannot overflow 64 bits, however long the text.
    magnitude = magnitude * 10 + (character - '0');
    if (magnitude > limit) {
      throw EConvertError(Quoted(text) + " nie jest poprawną liczbą całkowitą.");
    }
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string IntToStr(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Format(std::string_view format, std::initializer_list<std::int64_t> arguments) {
  std::string result;
  auto argument = arguments.begin();
  std::size_t position = 0;
  while (position < format.size()) {
    const char character = format[position++];
    if (character != '%') {
      result += character;
      continue;
    }
    if (position < format.size() && format[position] == '%') {
      result += '%';
      ++position;
      continue;
    }
    Conversion conversion;
    // Flags may come in any order and repeat. A 0 counts as a flag only before the width starts:
    // %05d is zero padding with width 5, while %10d stops here at the 1 and has width 10.
    for (; position < format.size(); ++position) {
      const char flag = format[position];
      if (flag == '-') {
        conversion.leftAlign = true;
      } else if (flag == '+') {
        conversion.plusSign = true;
      } else if (flag == ' ') {
        conversion.blankSign = true;
      } else if (flag == '0') {
        conversion.zeroPad = true;
      } else {
        break;
      }
    }
    for (; position < format.size() && format[position] >= '0' && format[position] <= '9';
         ++position) {
      conversion.width = conversion.width * 10 + static_cast<std::size_t>(format[position] - '0');
      // Checked at each digit, so a long run of digits raises before the width can wrap.
      if (conversion.width > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw EConvertError("Szerokość w formacie " + Quoted(format) + " jest za duża.");
      }
    }
    // A format that ends inside a conversion, such as "%5", raises here too; the length is tested
    // first so that no character past the end is read.
    if (position == format.size() || format[position] != 'd') {
      throw EConvertError("Format " + Quoted(format) + " zawiera nieobsługiwaną konwersję.");
    }
    ++position;
    if (argument == arguments.end()) {
      throw EConvertError("Za mało argumentów dla formatu " + Quoted(format) + ".");
    }
    result += Render(conversion, *argument++);
  }
  if (argument != arguments.end()) {
    throw EConvertError("Za dużo argumentów dla formatu " + Quoted(format) + ".");
  }
  return result;
}

int CheckedAdd(int left, int right) {
  int sum = 0;
  // Signed overflow is undefined in C++, so it has to be detected by the builtin instead of by
  // looking at a finished sum.
  if (__builtin_add_overflow(left, right, &sum)) {
    throw EIntOverflow("Wynik działania " + IntToStr(left) + " + " + IntToStr(right) +
                       " nie mieści się w liczbie całkowitej.");
  }
  return sum;
}

int CheckedMultiply(int left, int right) {
  int product = 0;
  if (__builtin_mul_overflow(left, right, &product)) {
    throw EIntOverflow("Wynik działania " + IntToStr(left) + " * " + IntToStr(right) +
                       " nie mieści się w liczbie całkowitej.");
  }
  return product;
}

int CheckedNarrow(std::int64_t value) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw ERangeError("Wartość " + IntToStr(value) + " jest poza zakresem liczby całkowitej.");
  }
  return static_cast<int>(value);
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t elementStart =
      path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  // A dot before the last '/' belongs to a folder: in "a.b/c" the dot is at 1 and the element
  // starts at 4, so the whole path is kept. The extension must bring its own dot, as none is
  // added.
  const std::size_t stemEnd =
      dot != std::string_view::npos && dot >= elementStart ? dot : path.size();
  std::string result(path.substr(0, stemEnd));
  result += extension;
  return result;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "„";
  quoted += text;
  quoted += "”";
  return quoted;
}

void RaiseIndexError(std::string_view what, std::int64_t index) {
  throw EStringListError("Indeks " + std::string(what) + " poza zakresem (" + IntToStr(index) +
                         ").");
}
