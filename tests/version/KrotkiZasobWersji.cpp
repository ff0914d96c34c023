#include <array>
#include <cstddef>
#include <cstdint>

#include "resources/ResourceRecord.h"
#include "resources/VersionBlock.h"

// A version resource one byte too short to hold the fixed block after its 40-byte
// header. Its bytes are not zero, so reading them would show in the version.
namespace {

constexpr std::size_t kDlugosc = kVersionBlockFixedInfoOffset + kVersionBlockFixedInfoSize - 1;

constexpr std::array<std::uint8_t, kDlugosc> Wypelnij() {
  std::array<std::uint8_t, kDlugosc> bajty{};
  bajty.fill(0x11);
  return bajty;
}

constexpr std::array<std::uint8_t, kDlugosc> kBajty = Wypelnij();

KAFRAN_RESOURCE const ResourceRecord kKrotkiZasob{kResourceTypeVersion, 1, kDlugosc, kBajty.data()};

}  // namespace
