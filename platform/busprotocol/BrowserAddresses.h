#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Which addresses a browser window reads as blank, and which it may be sent to, alike for
// every process that puts a real browser's windows on the bus (the Chromium bridge, the
// host). Plain UTF-16 text, as the bus carries it, with no toolkit, so that any
// implementation of them can share the rules.

// The longest address a window is sent to, counted as a browser keeps it (every character
// outside ASCII percent-encoded, byte by byte): Firefox keeps none past 1 MiB, a message
// to an extension carries at most 1 MiB with the command around the address, and
// Chromium shows nothing at all for one past 2 MiB.
inline constexpr std::size_t kLongestAddress = 1000000;

// Whether a window showing the address counts as blank: about:blank, the browsers'
// new-tab pages, and no address at all (a tab that has none yet).
bool ReadsAsBlank(std::u16string_view address);

// Why a window may not be sent to or opened at the address, as a Polish sentence ending in
// a full stop that names the address (cut short); nothing when it may. A window may show
// web pages (http:, https:) and about:blank. Refused: an address with no scheme, a
// script (javascript:), a file (file:), a page of the browser's own (chrome:, about: and
// the like), a scheme the browser hands to another program (mailto:, tel:, ...), a web
// address with no valid server or port, one with a space or a control character in it,
// and one past kLongestAddress.
std::optional<std::u16string> WhyRefused(std::u16string_view address);
