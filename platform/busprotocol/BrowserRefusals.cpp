#include "BrowserRefusals.h"

#include <array>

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

}  // namespace

std::optional<std::u16string> RefusalInPolish(std::u16string_view browserText) {
  for (const Known& known : kKnown) {
    if (browserText.find(known.mark) != std::u16string_view::npos) {
      return std::u16string(known.polish);
    }
  }
  return std::nullopt;
}
