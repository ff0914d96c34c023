#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Finds the user's Firefoxes that Kafran cannot reach although its extension is installed
// for every profile (the Debian package's way): running for this user and on this session
// bus, past their first seconds, and with no kafran-host of their own. Firefox starts the
// host as soon as it has loaded Kafran's extension, so such a Firefox has not loaded it:
// most often one started before the install, or a profile that has the extension switched
// off. Its windows are then missing from every list with no word from the bus; a refresh
// tells the user (kMessage) instead. Without the extension installed that way a Firefox
// is not Kafran's concern: the user may not want it reached at all.
class FirefoxWithoutHost {
 public:
  // What the user reads: what is wrong and what to do.
  static constexpr char kMessage[] =
      "Firefox działa, ale żadne jego okno nie jest widoczne dla Kafrana, bo nie działa w nim "
      "rozszerzenie Kafran. Uruchom Firefoksa ponownie: zamknij wszystkie jego okna i otwórz go "
      "znowu. Jeśli to nie pomoże, włącz rozszerzenie Kafran w dodatkach Firefoksa "
      "(about:addons).";

  struct Settings {
    // Laid out as /proc.
    std::string procFolder;
    // The session bus of the Firefoxes looked at, as their environment names it.
    std::string busAddress;
    // Their owner.
    unsigned uid = 0;
    // A Firefox younger than this is left alone: its host may not have started yet.
    std::chrono::milliseconds startTime{0};
    // Where Kafran's extension lies when it is installed for every profile; it is enough
    // that one of them is there.
    std::vector<std::string> extensionFolders;
  };

  explicit FirefoxWithoutHost(Settings settings);

  // For this process: /proc, its own session bus and user, the time a Firefox takes to
  // start its host on a busy machine, and Firefox's folders for every profile under /usr
  // (or what a test set).
  static FirefoxWithoutHost ForThisProcess();

  // The process ids of such Firefoxes, in ascending order; none when the extension is not
  // in any of the folders, or the bus address is unknown, since no Firefox can then be
  // told to be on this bus.
  std::vector<int> Find() const;

  // Raises EOleSysError with kMessage when Find finds one.
  void RaiseIfAny() const;

  // The start time and the extension folders ForThisProcess uses from now on, for tests
  // that cannot wait for a process to grow old nor write under /usr; none restores the
  // usual ones.
  struct ForTests {
    std::chrono::milliseconds startTime;
    std::string extensionFolder;
  };
  static void UseForTests(std::optional<ForTests> forTests);

  // The session bus a process with this environment (NUL-separated "name=value" entries)
  // uses: its DBUS_SESSION_BUS_ADDRESS, else the bus in its XDG_RUNTIME_DIR, else none.
  static std::string BusAddressOf(const std::string& environment);

 private:
  Settings settings_;
};
