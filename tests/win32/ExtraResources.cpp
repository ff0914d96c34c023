#include "resources/ResourceRecord.h"

// Resources beside the version block, so that the lookup must pick by type and name.
namespace {

constexpr std::uint8_t kLetters[] = {'a', 'b', 'c'};
constexpr std::uint8_t kDigits[] = {'1', '2'};

KAFRAN_RESOURCE const ResourceRecord kLettersResource{10, 7, sizeof kLetters, kLetters};
KAFRAN_RESOURCE const ResourceRecord kDigitsResource{10, 1, sizeof kDigits, kDigits};

}  // namespace
