#include "resources/ResourceRecord.h"

// Resources beside the version block, so that the lookup must pick by type and name.
namespace {

constexpr std::uint8_t letters[] = {'a', 'b', 'c'};
constexpr std::uint8_t digits[] = {'1', '2'};

KAFRAN_RESOURCE const ResourceRecord lettersResource{10, 7, sizeof letters, letters};
KAFRAN_RESOURCE const ResourceRecord digitsResource{10, 1, sizeof digits, digits};

}  // namespace
