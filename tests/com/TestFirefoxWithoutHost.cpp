/*
 * Checks which process ids are reported as a Firefox that runs without its host, using a made-up
 * /proc in a temporary folder. Each test describes processes as FakeProcess values, MakeProcFolder
 * turns them into files, and Search points a FirefoxWithoutHost at that folder with a fixed user,
 * bus and start time, so what runs on the machine has no influence. The folder must be filled
 * before Find or RaiseIfAny is called, as both read it then. The last test needs no folder and
 * hands raw environment blocks to BusAddressOf.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CapturedError.h"
#include "TemporaryFolder.h"
#include "bus/FirefoxWithoutHost.h"

namespace {

constexpr unsigned kUser = 1000;
// The case that gives only XDG_RUNTIME_DIR=/run/user/1000 relies on this being that folder with
// /bus added. kEnvironment repeats the address, so the two must change together.
constexpr char kBus[] = "unix:path=/run/user/1000/bus";
constexpr char kEnvironment[] = "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus";
constexpr char kFirefox[] = "/usr/lib/firefox-esr/firefox-esr";
constexpr char kHost[] = "/usr/lib/kafran/kafran-host";
constexpr double kUptime = 5000;
// A Firefox younger than this may still be starting its host. The cases use an age of 5 seconds
// for one side of the limit and 590 or 600 for the other.
constexpr auto kStartTime = std::chrono::seconds(20);

// The defaults describe a Firefox old enough, of the right user and on the right bus, so a case
// names only what differs. The fields are filled by position: to reach a late one, a case has to
// repeat the defaults before it.
struct FakeProcess {
  int pid;
  int parent;
  std::string executable;
  double ageSeconds = 600;
  std::vector<std::string> arguments = {"firefox-esr"};
  std::string environment = kEnvironment;
  unsigned uid = kUser;
  // The command's name in stat, which the kernel cuts to 15 bytes and which may hold
  // spaces and parentheses.
  std::string command = "firefox-esr";
};

// The text goes out with its full length, so the zero bytes in cmdline and environ reach the file.
// The folder must exist already, as a stream does not create one.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A folder laid out as /proc with only the files the search reads.
void MakeProcFolder(const std::filesystem::path& folder,
                    const std::vector<FakeProcess>& processes) {
  Write(folder / "uptime", std::to_string(kUptime) + " 9000.00\n");
  // The start time in stat is counted in ticks, whose rate is the machine's own setting. At 100
  // ticks a second, an age of 600 seconds gives (5000 - 600) * 100 = 440000.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const FakeProcess& process : processes) {
    const auto own = folder / std::to_string(process.pid);
    std::filesystem::create_directory(own);
    std::string stat = std::to_string(process.pid) + " (" + process.command + ") S " +
                       std::to_string(process.parent);
    // Fields 5 to 21, then the start time in clock ticks since the machine started.
    for (int field = 5; field <= 21; ++field) {
      stat += " 0";
    }
    stat += " " +
            std::to_string(static_cast<unsigned long long>((kUptime - process.ageSeconds) * ticks));
    Write(own / "stat", stat + " 0 0\n");
    // The link may point to a file that does not exist, so no Firefox has to be installed where
    // the tests run.
    std::filesystem::create_symlink(process.executable, own / "exe");
    std::string cmdline;
    for (const std::string& argument : process.arguments) {
      cmdline += argument + '\0';
    }
    Write(own / "cmdline", cmdline);
    // The zero bytes are added as single characters, because a string literal appended whole would
    // end at its first one.
    Write(own / "environ", process.environment + '\0' + "HOME=/home/u" + '\0');
    Write(own / "status", "Name:\tx\nUid:\t" + std::to_string(process.uid) + "\t" +
                              std::to_string(process.uid) + "\t0\t0\n");
  }
}

// The extension is installed for every profile, in the first of two folders.
FirefoxWithoutHost Search(const TemporaryFolder& proc, const std::string& busAddress = kBus,
                          std::chrono::milliseconds startTime = kStartTime) {
  // Creating a folder that exists is no error, so a test may call Search several times on one proc
  // folder.
  std::filesystem::create_directories(proc.Path() / "extension");
  return FirefoxWithoutHost({proc.Path().string(),
                             busAddress,
                             kUser,
                             startTime,
                             {proc.PathOf("extension"), proc.PathOf("no-such-folder")}});
}

// The ids found are compared as a list, so their order counts as well: 10 before 20.
struct SearchCase {
  const char* name;
  std::vector<FakeProcess> processes;
  std::vector<int> found;
};

TEST(FirefoxWithoutHost, FindsTheUsersFirefoxesOnThisBusThatStartedNoHost) {
  // A host counts for the Firefox that is its parent. With Firefoxes 10 and 20 and host 21 started
  // by 20, only 10 is reported.
  const std::vector<SearchCase> cases = {
      {"a Firefox running for ten minutes with no host", {{10, 1, kFirefox}}, {10}},
      {"its host started: its windows are on the bus or on their way",
       {{10, 1, kFirefox}, {11, 10, kHost, 590, {kHost}}},
       {}},
      {"a host of another Firefox does not count for this one",
       {{10, 1, kFirefox}, {20, 1, kFirefox}, {21, 20, kHost, 590, {kHost}}},
       {10}},
      {"a Firefox in its first seconds may not have started its host yet",
       {{10, 1, kFirefox, 5}},
       {}},
      {"its helpers run the same executable and are never counted",
       {{10, 1, kFirefox},
        {11,
         10,
         kFirefox,
         590,
         {kFirefox, "-contentproc", "-isForBrowser"},
         kEnvironment,
         kUser,
         "Web Content"},
        {12, 10, kFirefox, 590, {kFirefox, "-forkserver"}},
        {13, 10, kHost, 590, {kHost}}},
       {}},
      {"a helper whose main process has gone is not a Firefox of its own",
       {{11, 1, kFirefox, 590, {kFirefox, "-contentproc"}}},
       {}},
      {"another user's Firefox", {{10, 1, kFirefox, 600, {"firefox-esr"}, kEnvironment, 1001}}, {}},
      {"a Firefox on another session bus (another login, or a test's own bus)",
       {{10, 1, kFirefox, 600, {"firefox-esr"}, "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/other"}},
       {}},
      {"no bus address, but the runtime folder whose bus is this one",
       {{10, 1, kFirefox, 600, {"firefox-esr"}, "XDG_RUNTIME_DIR=/run/user/1000"}},
       {10}},
      {"Mozilla's own builds and a name with spaces and parentheses in stat",
       {{10, 1, "/opt/firefox/firefox-bin", 600, {"firefox"}, kEnvironment, kUser, "a (b) c"},
        {20, 1, "/opt/firefox/firefox"}},
       {10, 20}},
      {"no Firefox at all, only a host without one",
       {{11, 1, kHost, 590, {kHost}}, {30, 1, "/usr/bin/bash", 600, {"bash"}}},
       {}},
  };
  for (const SearchCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A new folder for each case, or processes of the case before would still be listed.
    TemporaryFolder proc("kafran-proc-");
    MakeProcFolder(proc.Path(), testCase.processes);
    EXPECT_EQ(Search(proc).Find(), testCase.found);
  }
}

TEST(FirefoxWithoutHost, FindsNothingWithoutTheExtensionTheBusOrTheProcFolder) {
  TemporaryFolder proc("kafran-proc-");
  MakeProcFolder(proc.Path(), {{10, 1, kFirefox}});
  // Shows that this setup is found, so each empty result below comes from the one thing changed.
  // It also creates the extension folder that the last check names.
  ASSERT_EQ(Search(proc).Find(), std::vector<int>{10});
  // A user who never installed the extension for every profile may not want Firefox
  // reached at all.
  EXPECT_TRUE(FirefoxWithoutHost(
                  {proc.Path().string(), kBus, kUser, kStartTime, {proc.PathOf("no-such-folder")}})
                  .Find()
                  .empty());
  EXPECT_TRUE(Search(proc, "").Find().empty());
  EXPECT_TRUE(FirefoxWithoutHost(
                  {proc.PathOf("nothing"), kBus, kUser, kStartTime, {proc.PathOf("extension")}})
                  .Find()
                  .empty());
}

TEST(FirefoxWithoutHost, RaisesThePolishMessageWhenItFindsOne) {
  TemporaryFolder proc("kafran-proc-");
  MakeProcFolder(proc.Path(), {{10, 1, kFirefox}});
  EXPECT_EQ(CaptureError([&] { Search(proc).RaiseIfAny(); }),
            (CapturedError{"EOleSysError", FirefoxWithoutHost::kMessage,
                           static_cast<std::int32_t>(0x80004005U)}));
  // With a start time of an hour, the Firefox of 600 seconds is still too young: nothing is found
  // and nothing is raised.
  EXPECT_EQ(CaptureError([&] { Search(proc, kBus, std::chrono::hours(1)).RaiseIfAny(); }),
            CapturedError{});
}

TEST(FirefoxWithoutHost, TakesTheBusFromTheEnvironmentAsTheBusLibraryWould) {
  using std::string_literals::operator""s;
  // The s suffix keeps the zero bytes inside the literal; without it the text would end after A=1.
  EXPECT_EQ(FirefoxWithoutHost::BusAddressOf("A=1\0DBUS_SESSION_BUS_ADDRESS=unix:path=/b\0"s),
            "unix:path=/b");
  // The bus variable wins even when it stands after the runtime folder, so the search cannot stop
  // at the first of the two.
  EXPECT_EQ(FirefoxWithoutHost::BusAddressOf(
                "XDG_RUNTIME_DIR=/run/user/7\0DBUS_SESSION_BUS_ADDRESS=unix:path=/b\0"s),
            "unix:path=/b");
  // An empty bus address counts as none, and the runtime folder /r gives /r/bus.
  EXPECT_EQ(FirefoxWithoutHost::BusAddressOf("DBUS_SESSION_BUS_ADDRESS=\0XDG_RUNTIME_DIR=/r\0"s),
            "unix:path=/r/bus");
  EXPECT_EQ(FirefoxWithoutHost::BusAddressOf("HOME=/h\0"s), "");
}

}  // namespace
