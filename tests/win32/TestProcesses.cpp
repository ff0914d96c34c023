/*
 * Starts child processes through CreateProcessA and checks what they receive and what they leave
 * behind. A child's shell line writes what it sees into a temporary folder, and the test polls
 * that folder for the finished report. Failed starts are judged by the last error, which has to be
 * read before another call changes it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "CapturedError.h"
#include "Errors.h"
#include "FileBytes.h"
#include "Modules.h"
#include "Processes.h"
#include "TemporaryFolder.h"

namespace {

// Starts the command line as the system starts a browser; gives whether it started.
bool Start(std::string commandLine, BOOL inheritHandles, const STARTUPINFOA& startupInfo) {
  // CreateProcessA takes pointers to non-const data, so it gets copies of the line and the startup
  // information.
  STARTUPINFOA info = startupInfo;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles,
                                      0, nullptr, nullptr, &info, &process);
  if (started != FALSE) {
    EXPECT_GT(process.dwProcessId, 0U);
    CloseHandle(process.hProcess);
  }
  return started != FALSE;
}

// What a child wrote to the file once it has renamed it into place, within a bound.
std::string WaitForReport(const TemporaryFolder& folder) {
  const std::string report = folder.PathOf("report");
  // 500 rounds of 10 ms give the child about five seconds. The name appears only by the rename,
  // when the content is complete.
  for (int attempt = 0; attempt < 500 && !std::filesystem::exists(report); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadBytes(report);
}

// A shell line that writes what the child sees (its show state and whether it holds the
// given descriptor) to "report" in the folder, whole or not at all.
std::string ReportingChild(const TemporaryFolder& folder, int descriptor) {
  // The $ variable is expanded by the child's shell, so it shows the child's environment. Paths go
  // in unquoted and the whole script stands in double quotes, so the folder's path must hold no
  // blanks, quotes or other shell characters.
  const std::string part = folder.PathOf("part");
  return "/bin/sh -c \"{ echo show=$WIN32_STARTUP_SHOW_WINDOW; test -e /proc/self/fd/" +
         std::to_string(descriptor) + " && echo holds || echo closed; } > " + part + " && mv " +
         part + " " + folder.PathOf("report") + "\"";
}

STARTUPINFOA ShowState(WORD show) {
  STARTUPINFOA info{};
  info.cb = sizeof info;
  // wShowWindow counts only with this flag set.
  info.dwFlags = STARTF_USESHOWWINDOW;
  info.wShowWindow = show;
  return info;
}

class OpenDescriptor {
 public:
  OpenDescriptor() : fd_(open("/dev/null", O_RDONLY)) {}  // inheritable: no O_CLOEXEC
  ~OpenDescriptor() { close(fd_); }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

TEST(CreateProcessA, PassesTheShowStateAndKeepsDescriptorsUnlessAskedToInherit) {
  const OpenDescriptor descriptor;
  // Descriptors 0 to 2 are the standard streams, which would not tell an inherited descriptor from
  // the child's own.
  ASSERT_GE(descriptor.Get(), 3);
  const struct {
    const char* name;
    BOOL inheritHandles;
    // The 4 is the value of SW_SHOWNOACTIVATE, which the child reads from its environment.
    const char* expected;
  } cases[] = {
      {"without inheritance the parent's descriptors stay behind", FALSE, "show=4\nclosed\n"},
      {"with inheritance they reach the child", TRUE, "show=4\nholds\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryFolder folder("kafran-process-");
    ASSERT_TRUE(Start(ReportingChild(folder, descriptor.Get()), c.inheritHandles,
                      ShowState(SW_SHOWNOACTIVATE)));
    EXPECT_EQ(WaitForReport(folder), c.expected);
  }
}

TEST(CreateProcessA, LeavesNoChildToWaitFor) {
  const TemporaryFolder folder("kafran-process-");
  ASSERT_TRUE(Start(ReportingChild(folder, 0), FALSE, ShowState(SW_SHOWNOACTIVATE)));
  // The report proves that the child has run, so the check below does not pass merely because
  // nothing had started yet.
  ASSERT_FALSE(WaitForReport(folder).empty());
  // The program is init's child, not ours: there is nothing to reap, now or later.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(CreateProcessA, AMissingProgramIsNamedAsGivenAndAsTheFileThatStandsForIt) {
  // The last error of this failed start must survive the GetModuleFileName call below, since
  // RaiseLastOSError makes its message from it.
  ASSERT_FALSE(Start(R"("C:\Nie ma\brak.exe" about:blank)", FALSE, ShowState(SW_SHOWNOACTIVATE)));
  const std::string file =
      (std::filesystem::path(GetModuleFileName(nullptr)).parent_path() / "drive_c/Nie ma/brak.exe")
          .string();
  EXPECT_EQ(CaptureError(RaiseLastOSError),
            (CapturedError{"EOSError",
                           "Nie można uruchomić programu „C:\\Nie ma\\brak.exe” (plik „" + file +
                               "”): nie ma takiego pliku ani folderu. Kod błędu systemu: 2.",
                           ENOENT}));
}

TEST(CreateProcessA, RefusesWhatThisPlatformDoesNotCarryOut) {
  std::string line = "/bin/true";
  STARTUPINFOA info = ShowState(SW_SHOWNOACTIVATE);
  PROCESS_INFORMATION process{};
  // Each call differs from a plain start in one argument: here the nonzero creation flags, below
  // the working folder.
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0x10, nullptr, nullptr,
                              &info, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, "/tmp",
                              &info, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
}

}  // namespace
