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

// Firefox moves a window that would stand partly off its screen onto it without a word; its
// answer to a rectangle already shows the window at the place it chose, read before any
// window manager has had its say. An answer at another place than the one asked is so the
// browser's own refusal of that place (the size is not compared: a window manager may
// still be adding its few pixels). What the browser allows, as above; nothing where the
// window stands where asked.
struct WindowPlace {
  int left = 0;
  int top = 0;
};
std::optional<std::u16string> MovedInPolish(WindowPlace asked, WindowPlace answered);
std::optional<std::string> MovedInPolishUtf8(WindowPlace asked, WindowPlace answered);
