#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Finds the user's Firefoxes that Kafran cannot reach: running for this user and on this
// session bus, past their first seconds, and with no kafran-host of their own. Firefox
// starts the host as soon as it has loaded Kafran's extension, so such a Firefox has not
// loaded it: most often one started before the extension was installed, or a profile that
// has the extension switched off. Its windows are then missing from every list with no
// word from the bus; a refresh tells the user (kMessage) instead.
class FirefoxWithoutHost {
 public:
  // What the user reads: what is wrong and what to do.
  static constexpr char kMessage[] =
      "Firefox działa, ale żadne jego okno nie jest widoczne dla Kafrana, bo nie działa w nim "
      "rozszerzenie Kafran. Uruchom Firefoksa ponownie: zamknij wszystkie jego okna i otwórz go "
      "znowu. Jeśli to nie pomoże, włącz rozszerzenie Kafran w dodatkach Firefoksa "
      "(about:addons).";

  // Looks at the processes in procFolder (laid out as /proc) owned by uid whose session
  // bus, as their environment names it, is busAddress. A Firefox younger than startTime
  // is left alone: its host may not have started yet.
  FirefoxWithoutHost(std::string procFolder, std::string busAddress, unsigned uid,
                     std::chrono::milliseconds startTime);

  // For this process: /proc, its own session bus and user, and the time a Firefox takes
  // to start its host on a busy machine (or what a test set).
  static FirefoxWithoutHost ForThisProcess();

  // The process ids of such Firefoxes, in ascending order; none when the bus address is
  // unknown, since no Firefox can then be told to be on this bus.
  std::vector<int> Find() const;

  // Raises EOleSysError with kMessage when Find finds one.
  void RaiseIfAny() const;

  // The start time ForThisProcess uses from now on, for tests that cannot wait for a
  // process to grow old; none restores the usual one.
  static void SetStartTimeForTests(std::optional<std::chrono::milliseconds> startTime);

  // The session bus a process with this environment (NUL-separated "name=value" entries)
  // uses: its DBUS_SESSION_BUS_ADDRESS, else the bus in its XDG_RUNTIME_DIR, else none.
  static std::string BusAddressOf(const std::string& environment);

 private:
  std::string procFolder_;
  std::string busAddress_;
  unsigned uid_;
  std::chrono::milliseconds startTime_;
};
