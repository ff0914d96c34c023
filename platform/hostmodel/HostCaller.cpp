/*
 * Tells the calling browser from the arguments' number and content. An argument with Chromium's
 * scheme must match the origin exactly and is otherwise refused without trying Firefox's form;
 * arguments after it are ignored.
 */
#include "HostCaller.h"

#include <string_view>

#include "HostNames.h"

std::optional<HostCaller> HostCaller::Of(const std::vector<std::string>& arguments) {
  constexpr std::string_view kChromiumScheme = "chrome-extension://";
  if (arguments.size() >= 2 && arguments[1].starts_with(kChromiumScheme)) {
    if (arguments[1] != kChromiumExtensionOrigin) {
      return std::nullopt;
    }
    return HostCaller{"Chromium", "chromium"};
  }
  if (arguments.size() == 3 && arguments[2] == kFirefoxExtensionId) {
    return HostCaller{"Firefox", "firefox"};
  }
  return std::nullopt;
}
