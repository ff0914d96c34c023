#include "BrowserRefusals.h"

#include <array>
#include <string>

namespace {

struct Known {
  // A part of the browser's text that only this refusal has.
  std::u16string_view mark;
  std::u16string_view polish;
};

// Chromium's windows.update refuses a frame less than half on the screen, though a person
// may drag a window further off; its message names neither the frame nor the screen.
constexpr std::array<Known, 2> kKnown = {{
    {u"at least 50% within visible screen space",
     u"Chromium ustawia okno tylko tak, by co najmniej połowa jego powierzchni była na "
     u"ekranie."},
    {u"Invalid value for bounds", u"Chromium nie przyjmuje takiego położenia ani rozmiaru okna."},
}};

// Said after "<browser> nie ustawił okna: ", whose subject it takes.
constexpr std::u16string_view kKeptOnTheScreen =
    u"ustawia okno tylko tak, by całe było na ekranie.";

// The sentences are ours, each character below U+0800.
std::optional<std::string> InUtf8(const std::optional<std::u16string>& text) {
  if (!text) {
    return std::nullopt;
  }
  std::string utf8;
  for (const char16_t character : *text) {
    if (character < 0x80) {
      utf8 += static_cast<char>(character);
    } else {
      utf8 += static_cast<char>(0xC0 | (character >> 6));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

std::optional<std::u16string> RefusalInPolish(std::u16string_view browserText) {
  for (const Known& known : kKnown) {
    if (browserText.find(known.mark) != std::u16string_view::npos) {
      return std::u16string(known.polish);
    }
  }
  return std::nullopt;
}

std::optional<std::string> RefusalInPolish(std::string_view browserTextUtf8) {
  // The marks are ASCII: any other byte may stand for itself while they are looked for.
  std::u16string wide;
  wide.reserve(browserTextUtf8.size());
  for (const char byte : browserTextUtf8) {
    wide += static_cast<char16_t>(static_cast<unsigned char>(byte));
  }
  return InUtf8(RefusalInPolish(wide));
}

std::optional<std::u16string> MovedInPolish(WindowPlace asked, WindowPlace answered) {
  if (asked.left == answered.left && asked.top == answered.top) {
    return std::nullopt;
  }
  return std::u16string(kKeptOnTheScreen);
}

std::optional<std::string> MovedInPolishUtf8(WindowPlace asked, WindowPlace answered) {
  return InUtf8(MovedInPolish(asked, answered));
}
