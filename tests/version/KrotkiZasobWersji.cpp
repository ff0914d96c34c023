#include <array>
#include <cstddef>
#include <cstdint>

#include "resources/ResourceRecord.h"

// A version resource one byte too short to hold the fixed block after its 40-byte
// header. Its bytes are not zero, so reading them would show in the version.
namespace {

constexpr std::size_t dlugosc = 40 + 52 - 1;

constexpr std::array<std::uint8_t, dlugosc> Wypelnij() {
  std::array<std::uint8_t, dlugosc> bajty{};
  bajty.fill(0x11);
  return bajty;
}

constexpr std::array<std::uint8_t, dlugosc> bajty = Wypelnij();

KAFRAN_RESOURCE const ResourceRecord krotkiZasob{kResourceTypeVersion, 1, dlugosc, bajty.data()};

}  // namespace
