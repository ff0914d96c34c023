#pragma once

#include <optional>
#include <string>
#include <string_view>

// The browsers' own English refusals that a person meets when Kafran arranges windows,
// in Polish, alike for every process that serves a real browser's windows (the Chromium
// bridge, the host). Plain UTF-16 text, as in BrowserAddresses.h.

// What the browser allows, as a Polish sentence ending in a full stop, for a refusal it
// gives in English; nothing for a text this does not know, which goes on as it is.
std::optional<std::u16string> RefusalInPolish(std::u16string_view browserText);

// The same for a refusal in UTF-8, as the hosts' shared model keeps text; the sentence in
// UTF-8 too.
std::optional<std::string> RefusalInPolish(std::string_view browserTextUtf8);
