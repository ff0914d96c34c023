#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// What a launcher of Internet Explorer does where a Kafran host runs: it hands "open a
// window at this address" to the host whose browser had the focus last (the hosts' own
// objects in the Running Object Table, "!Kafran.Host.<process id>", each answering
// LastFocused and OpenWindow through IDispatch), as the Linux launcher does through the
// session bus. kafran.exe's CreateProcessA and the tests' browser share it.
struct HostHandOff {
  enum class Outcome { NoHost, Opened, Refused };
  Outcome outcome = Outcome::NoHost;
  // For a refusal, its code and why, in Polish (UTF-8) without a full stop.
  HRESULT code = S_OK;
  std::string reason;

  // Asks the host whose browser had the focus last (the latest LastFocused, the first by
  // name among equals) to open a window at the address, and waits until the window is in
  // the table or the host refuses (the host bounds that wait). A host that has gone, or
  // answers nothing sensible to LastFocused, is passed over; with none left, nothing is
  // handed off. Enters a single-threaded COM apartment for the call where the thread has
  // none.
  static HostHandOff OpenWindow(std::u16string_view address);
};
