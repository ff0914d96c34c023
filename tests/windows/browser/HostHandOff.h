#pragma once

#include <string>

// What a launcher of Internet Explorer does where kafran-host.exe runs: it hands "open a
// window at this address" to the host whose browser had the focus last (the hosts'
// objects in the Running Object Table, "!Kafran.Host.<process id>"), as the Linux
// launcher does through the session bus.
struct HostHandOff {
  enum class Outcome { NoHost, Opened, Refused };
  Outcome outcome = Outcome::NoHost;
  // Why the host refused, in Polish.
  std::string reason;

  static HostHandOff OpenWindow(const std::wstring& address);
};
