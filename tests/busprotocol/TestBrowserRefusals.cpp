// The browsers' English refusals that a person meets, in Polish.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BrowserRefusals.h"

namespace {

// The refusal is matched as a whole sentence and replaced, so none of the English is left in what
// the person reads.
TEST(BrowserRefusals, ChromiumsBoundsRefusalsSayWhatItAllowsAndOthersGoOnAsTheyAre) {
  const std::optional<std::u16string> half = RefusalInPolish(
      u"Invalid value for bounds. Bounds must be at least 50% within visible screen space.");
  ASSERT_TRUE(half.has_value());
  EXPECT_NE(half->find(u"co najmniej połowa jego powierzchni była na ekranie."),
            std::u16string::npos);
  EXPECT_EQ(half->find(u"Bounds"), std::u16string::npos);

  // The short form has a translation too. Unknown and empty texts give nullopt, which a caller can
  // tell from a translation.
  EXPECT_TRUE(RefusalInPolish(u"Invalid value for bounds.").has_value());
  EXPECT_EQ(RefusalInPolish(u"No window with id: 1."), std::nullopt);
  EXPECT_EQ(RefusalInPolish(u""), std::nullopt);
}

}  // namespace
