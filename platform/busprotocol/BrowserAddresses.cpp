#include "BrowserAddresses.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// An address in a message leaves room for Kafran's own sentence before it.
constexpr std::size_t kLongestAddressShown = 80;
constexpr std::size_t kHighestPort = 65535;

bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    }
  }
  return lower;
}

// The address on one line and cut short, never inside a character.
std::u16string Shown(std::u16string_view address) {
  std::u16string shown;
  for (const char16_t c : address.substr(0, kLongestAddressShown)) {
    shown += c < 0x20 || c == 0x7F ? u'?' : c;
  }
  if (address.size() > kLongestAddressShown) {
    if (IsHighSurrogate(shown.back())) {
      shown.pop_back();
    }
    shown += u'…';
  }
  return shown;
}

std::u16string Refusal(std::u16string_view address, std::u16string_view why) {
  return u"Adres „" + Shown(address) + u"” " + std::u16string(why);
}

std::u16string WithScheme(std::u16string_view before, std::u16string_view scheme,
                          std::u16string_view after) {
  return std::u16string(before) + std::u16string(scheme) + u":" + std::u16string(after);
}

// Whether the address is longer than a browser keeps, counted as the browser keeps it:
// every UTF-8 byte of a character outside ASCII as %XX.
bool IsTooLong(std::u16string_view address) {
  constexpr std::size_t kEncodedByte = 3;
  std::size_t length = 0;
  for (std::size_t i = 0; i < address.size() && length <= kLongestAddress; ++i) {
    const char16_t c = address[i];
    if (c < 0x80) {
      length += 1;
    } else if (c < 0x800) {
      length += 2 * kEncodedByte;
    } else if (IsHighSurrogate(c) && i + 1 < address.size() && IsLowSurrogate(address[i + 1])) {
      length += 4 * kEncodedByte;
      ++i;
    } else {
      length += 3 * kEncodedByte;
    }
  }
  return length > kLongestAddress;
}

bool HasSpaceOrControl(std::u16string_view address) {
  return std::any_of(address.begin(), address.end(),
                     [](char16_t c) { return c <= 0x20 || (c >= 0x7F && c <= 0x9F); });
}

// The scheme in lower case, as the URL standard reads one (a letter, then letters, digits,
// "+", "-" and "."), or nothing. A name with a dot before a colon is a server and its
// port ("a.example:8080"), which browsers would take for a scheme.
std::optional<std::u16string> SchemeOf(std::u16string_view address) {
  const std::size_t colon = address.find(u':');
  if (colon == std::u16string_view::npos || colon == 0 || !IsLetter(address[0])) {
    return std::nullopt;
  }
  const std::u16string_view scheme = address.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char16_t c) {
    return IsLetter(c) || IsDigit(c) || c == u'+' || c == u'-';
  });
  return valid ? std::optional<std::u16string>(Lower(scheme)) : std::nullopt;
}

bool IsValidPort(std::u16string_view port) {
  if (port.empty()) {
    return true;
  }
  std::size_t value = 0;
  for (const char16_t c : port) {
    if (!IsDigit(c)) {
      return false;
    }
    value = value * 10 + static_cast<std::size_t>(c - u'0');
    if (value > kHighestPort) {
      return false;
    }
  }
  return true;
}

// Why a web address (what follows "http:" or "https:") names no server a browser can
// reach, or nothing.
std::optional<std::u16string_view> WhyNoServer(std::u16string_view rest) {
  static constexpr std::u16string_view kNoServer = u"nie ma poprawnej nazwy serwera.";
  static constexpr std::u16string_view kBadPort = u"ma niepoprawny numer portu.";
  // Browsers take any number of slashes, either way, before the server.
  const std::size_t start = rest.find_first_not_of(u"/\\");
  if (start == std::u16string_view::npos) {
    return kNoServer;
  }
  std::u16string_view server = rest.substr(start, rest.find_first_of(u"/\\?#", start) - start);
  if (const std::size_t at = server.rfind(u'@'); at != std::u16string_view::npos) {
    server.remove_prefix(at + 1);
  }
  std::u16string_view host = server;
  std::u16string_view port;
  if (server.starts_with(u'[')) {
    const std::size_t close = server.find(u']');
    if (close == std::u16string_view::npos || close == 1) {
      return kNoServer;
    }
    const std::u16string_view inside = server.substr(1, close - 1);
    if (!std::all_of(inside.begin(), inside.end(),
                     [](char16_t c) { return IsHexDigit(c) || c == u':' || c == u'.'; })) {
      return kNoServer;
    }
    host = server.substr(0, close + 1);
    const std::u16string_view after = server.substr(close + 1);
    if (!after.empty() && !after.starts_with(u':')) {
      return kNoServer;
    }
    port = after.empty() ? after : after.substr(1);
  } else if (const std::size_t colon = server.rfind(u':'); colon != std::u16string_view::npos) {
    host = server.substr(0, colon);
    port = server.substr(colon + 1);
  }
  static constexpr std::u16string_view kForbidden = u"<>[]^|\"";
  if (host.empty() ||
      (!host.starts_with(u'[') && host.find_first_of(kForbidden) != std::u16string_view::npos)) {
    return kNoServer;
  }
  if (!IsValidPort(port)) {
    return kBadPort;
  }
  return std::nullopt;
}

// Pages of the browser's own, which no page may open either.
bool IsBrowsersOwn(std::u16string_view scheme) {
  static constexpr std::array<std::u16string_view, 11> kOwn = {
      u"about",    u"chrome",      u"chrome-untrusted", u"chrome-search", u"chrome-extension",
      u"devtools", u"view-source", u"moz-extension",    u"resource",      u"edge",
      u"brave"};
  return std::find(kOwn.begin(), kOwn.end(), scheme) != kOwn.end();
}

// Content carried in the address itself or in the page that made it, with no page on
// the web to go back to.
bool IsCarriedContent(std::u16string_view scheme) {
  return scheme == u"data" || scheme == u"blob" || scheme == u"filesystem";
}

}  // namespace

bool ReadsAsBlank(std::u16string_view address) {
  static constexpr std::array<std::u16string_view, 7> kBlank = {
      u"",
      u"about:blank",
      u"about:newtab",
      u"about:home",
      u"chrome://newtab/",
      u"chrome://new-tab-page/",
      u"chrome://new-tab-page-third-party/",
  };
  return std::find(kBlank.begin(), kBlank.end(), address) != kBlank.end();
}

std::optional<std::u16string> WhyRefused(std::u16string_view address) {
  if (address.empty()) {
    return u"Adres jest pusty.";
  }
  if (IsTooLong(address)) {
    std::u16string longest;
    for (const char digit : std::to_string(kLongestAddress)) {
      longest += static_cast<char16_t>(digit);
    }
    return Refusal(address, u"jest za długi: okno przyjmuje adres do " + longest + u" znaków.");
  }
  if (HasSpaceOrControl(address)) {
    return Refusal(address, u"zawiera spację lub znak sterujący.");
  }
  if (address == u"about:blank") {
    return std::nullopt;
  }
  const std::optional<std::u16string> scheme = SchemeOf(address);
  if (!scheme) {
    return Refusal(address,
                   u"nie ma schematu: okno przeglądarki otwiera adresy http://, https:// "
                   u"i about:blank.");
  }
  if (*scheme == u"http" || *scheme == u"https") {
    if (const std::optional<std::u16string_view> why =
            WhyNoServer(address.substr(scheme->size() + 1))) {
      return Refusal(address, *why);
    }
    return std::nullopt;
  }
  if (*scheme == u"javascript") {
    return Refusal(address, u"to skrypt (javascript:), a nie strona.");
  }
  if (*scheme == u"file") {
    return Refusal(address, u"wskazuje plik na dysku (file:), a nie stronę w sieci.");
  }
  if (IsBrowsersOwn(*scheme)) {
    return Refusal(address, WithScheme(u"to strona samej przeglądarki (", *scheme, u")."));
  }
  if (IsCarriedContent(*scheme)) {
    return Refusal(address, WithScheme(u"nie wskazuje strony w sieci (", *scheme, u")."));
  }
  return Refusal(address,
                 WithScheme(u"przeglądarka przekazałaby innemu programowi (", *scheme, u")."));
}
