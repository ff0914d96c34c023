#pragma once

#include <optional>
#include <string>
#include <vector>

// Who started the host, from the arguments the browsers give (the program's name first):
// Chromium browsers the extension's origin (on Windows followed by --parent-window=<handle>,
// and whatever a later version adds), Firefox the path of the host's manifest and the extension's
// id. Only the Kafran extension is served: the browsers check that already, and a host
// started by anything else would show windows to Kafran for it.
struct HostCaller {
  // The browser's name in Kafran's texts ("Firefox", "Chromium") and the same in lower
  // case, for names.
  std::string title;
  std::string kind;

  // The caller, or nothing for anyone but the Kafran extension.
  static std::optional<HostCaller> Of(const std::vector<std::string>& arguments);
};
