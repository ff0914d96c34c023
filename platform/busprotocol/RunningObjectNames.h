#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How kafran.exe finds the browser windows that the hosts serve on Windows, where there
// is no session bus: every host publishes one IWebBrowser2 object per browser window in
// the Running Object Table, under an item moniker whose display name is
//   !Kafran.Browser.<host process id>.<n>
// with n numbering the host's windows from 1 in the order the browser made them, both in
// decimal without a sign or leading zeros. The collection lists those objects after the
// shell's windows, a host's windows by n and the hosts in the order they started.

// The item of the moniker: CreateItemMoniker(L"!", item) gives it the display name above.
inline constexpr char kHostWindowItemPrefix[] = "Kafran.Browser.";
inline constexpr char16_t kHostWindowDisplayPrefix[] = u"!Kafran.Browser.";

struct HostWindowName {
  std::uint32_t processId = 0;
  std::uint64_t serial = 0;

  bool operator==(const HostWindowName&) const = default;
};

// The moniker's item for the host's window n: "Kafran.Browser.<process id>.<n>".
inline std::string HostWindowItem(const HostWindowName& name) {
  return kHostWindowItemPrefix + std::to_string(name.processId) + "." + std::to_string(name.serial);
}

namespace HostWindowNameParts {

// A decimal number as the names write it: digits only, no leading zero, fitting the type.
template <class Number>
std::optional<Number> Decimal(std::u16string_view text) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text.front() == u'0')) {
    return std::nullopt;
  }
  std::string digits;
  for (const char16_t character : text) {
    if (character < u'0' || character > u'9') {
      return std::nullopt;
    }
    digits += static_cast<char>(character);
  }
  Number value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace HostWindowNameParts

// The host and window a display name stands for, or none for any other name (another
// program's object, or one of ours written otherwise).
inline std::optional<HostWindowName> ParseHostWindowDisplayName(std::u16string_view displayName) {
  const std::u16string_view prefix = kHostWindowDisplayPrefix;
  if (!displayName.starts_with(prefix)) {
    return std::nullopt;
  }
  const std::u16string_view rest = displayName.substr(prefix.size());
  const std::size_t dot = rest.find(u'.');
  if (dot == std::u16string_view::npos) {
    return std::nullopt;
  }
  const auto processId = HostWindowNameParts::Decimal<std::uint32_t>(rest.substr(0, dot));
  const auto serial = HostWindowNameParts::Decimal<std::uint64_t>(rest.substr(dot + 1));
  if (!processId || !serial) {
    return std::nullopt;
  }
  return HostWindowName{*processId, *serial};
}
