#include "FirefoxWithoutHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "ComObj.h"
#include "Exceptions.h"

namespace {

// From the start of Firefox's process to its host's windows on the bus took 1-2 s here,
// and 25 s on a fresh virtual machine; a false "start Firefox again" costs the user more
// than a late true one.
constexpr std::chrono::milliseconds kStartTime = std::chrono::seconds(30);
// Firefox's folders of extensions for every profile, named after its application id: the
// first is where the Debian package puts Kafran's.
constexpr char kFirefoxApplication[] = "{ec8030f7-c20a-464f-9b0e-13a3a9e97384}";
const std::vector<std::string> kExtensionFolders = {
    std::string("/usr/share/mozilla/extensions/") + kFirefoxApplication + "/" +
        KAFRAN_FIREFOX_EXTENSION_ID,
    std::string("/usr/lib/mozilla/extensions/") + kFirefoxApplication + "/" +
        KAFRAN_FIREFOX_EXTENSION_ID,
};

std::mutex forTestsLock;
std::optional<FirefoxWithoutHost::ForTests> forTestsInUse;

// The names Firefox's executable goes by: Debian's, Mozilla's starter and its binary.
const std::set<std::string> kFirefoxNames = {"firefox-esr", "firefox", "firefox-bin"};
const std::string kHostName = "kafran-host";

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

struct Process {
  int pid = 0;
  int parent = 0;
  // Since the machine started, in clock ticks.
  unsigned long long startTicks = 0;
  std::string executable;
};

// The fields of /proc/<pid>/stat after the command's name, which may hold spaces and
// parentheses of its own: the state is the first, the parent the second and the start
// time the twentieth.
std::optional<Process> ReadProcess(const std::filesystem::path& folder, int pid) {
  const std::optional<std::string> stat = ReadFile(folder / "stat");
  if (!stat) {
    return std::nullopt;
  }
  const std::size_t nameEnd = stat->rfind(')');
  if (nameEnd == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(stat->substr(nameEnd + 1));
  std::vector<std::string> values(std::istream_iterator<std::string>(fields), {});
  if (values.size() < 20) {
    return std::nullopt;
  }
  Process process;
  process.pid = pid;
  try {
    process.parent = std::stoi(values[1]);
    process.startTicks = std::stoull(values[19]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Another user's executable is not ours to read, and such a process is no concern.
  std::error_code error;
  process.executable = std::filesystem::read_symlink(folder / "exe", error).filename().string();
  return process;
}

std::optional<unsigned> RealUid(const std::filesystem::path& folder) {
  std::istringstream status(ReadFile(folder / "status").value_or(""));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream ids(line.substr(4));
      unsigned uid = 0;
      if (ids >> uid) {
        return uid;
      }
    }
  }
  return std::nullopt;
}

// Firefox's own helper processes run the same executable, told apart by their arguments.
bool IsFirefoxHelper(const std::filesystem::path& folder) {
  for (const std::string& argument : SplitAtNul(ReadFile(folder / "cmdline").value_or(""))) {
    if (argument == "-contentproc" || argument == "-forkserver") {
      return true;
    }
  }
  return false;
}

std::optional<double> UptimeSeconds(const std::filesystem::path& procFolder) {
  std::istringstream uptime(ReadFile(procFolder / "uptime").value_or(""));
  double seconds = 0;
  if (uptime >> seconds) {
    return seconds;
  }
  return std::nullopt;
}

}  // namespace

FirefoxWithoutHost::FirefoxWithoutHost(Settings settings) : settings_(std::move(settings)) {}

FirefoxWithoutHost FirefoxWithoutHost::ForThisProcess() {
  std::string environment;
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
    if (const char* value = std::getenv(name)) {
      environment += std::string(name) + "=" + value + '\0';
    }
  }
  Settings settings{"/proc", BusAddressOf(environment), getuid(), kStartTime, kExtensionFolders};
  const std::lock_guard<std::mutex> lock(forTestsLock);
  if (forTestsInUse) {
    settings.startTime = forTestsInUse->startTime;
    settings.extensionFolders = {forTestsInUse->extensionFolder};
  }
  return FirefoxWithoutHost(std::move(settings));
}

void FirefoxWithoutHost::UseForTests(std::optional<ForTests> forTests) {
  const std::lock_guard<std::mutex> lock(forTestsLock);
  forTestsInUse = std::move(forTests);
}

std::string FirefoxWithoutHost::BusAddressOf(const std::string& environment) {
  std::string runtimeFolder;
  for (const std::string& entry : SplitAtNul(environment)) {
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
    if (name == "DBUS_SESSION_BUS_ADDRESS" && !value.empty()) {
      return value;
    }
    if (name == "XDG_RUNTIME_DIR") {
      runtimeFolder = value;
    }
  }
  // Where the bus library looks when no address is given.
  return runtimeFolder.empty() ? "" : "unix:path=" + runtimeFolder + "/bus";
}

std::vector<int> FirefoxWithoutHost::Find() const {
  std::error_code error;
  if (settings_.busAddress.empty() ||
      std::none_of(settings_.extensionFolders.begin(), settings_.extensionFolders.end(),
                   [&error](const std::string& folder) {
                     return std::filesystem::is_directory(folder, error);
                   })) {
    return {};
  }
  const std::optional<double> uptime = UptimeSeconds(settings_.procFolder);
  if (!uptime) {
    return {};
  }
  std::vector<Process> firefoxes;
  std::set<int> withHost;
  // Processes come and go while the folder is read: an error ends the reading quietly.
  for (std::filesystem::directory_iterator entry(settings_.procFolder, error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char character) {
          return character >= '0' && character <= '9';
        })) {
      continue;
    }
    int pid = 0;
    try {
      pid = std::stoi(name);
    } catch (const std::exception&) {
      continue;
    }
    const std::optional<Process> process = ReadProcess(entry->path(), pid);
    if (!process) {
      continue;
    }
    if (process->executable == kHostName) {
      withHost.insert(process->parent);
    } else if (kFirefoxNames.count(process->executable) != 0) {
      firefoxes.push_back(*process);
    }
  }
  const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::vector<int> found;
  for (const Process& firefox : firefoxes) {
    const std::filesystem::path folder =
        std::filesystem::path(settings_.procFolder) / std::to_string(firefox.pid);
    const double ageSeconds = *uptime - static_cast<double>(firefox.startTicks) / ticksPerSecond;
    if (withHost.count(firefox.pid) != 0 ||
        ageSeconds * 1000 < static_cast<double>(settings_.startTime.count()) ||
        RealUid(folder) != settings_.uid || IsFirefoxHelper(folder) ||
        BusAddressOf(ReadFile(folder / "environ").value_or("")) != settings_.busAddress) {
      continue;
    }
    found.push_back(firefox.pid);
  }
  std::sort(found.begin(), found.end());
  return found;
}

void FirefoxWithoutHost::RaiseIfAny() const {
  if (!Find().empty()) {
    throw EOleSysError(kMessage, E_FAIL);
  }
}
