#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Errors.h"
#include "Modules.h"

extern char** environ;

namespace {

// The texts as the array of pointers that execve takes, ending in a null pointer. The
// texts must outlive it.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// What the intermediate and the final child tell the parent through the pipe.
struct ChildReport {
  int kind;
  int value;
};
constexpr int kReportProcessId = 0;
constexpr int kReportError = 1;

void WriteReport(int fd, int kind, int value) {
  const ChildReport report{kind, value};
  ssize_t written;
  do {
    written = write(fd, &report, sizeof report);
  } while (written < 0 && errno == EINTR);
}

// Keeps the parent's descriptors from reaching the program. close_range marks them all at
// once; where the kernel lacks it (before Linux 5.11), each one up to the limit is marked
// instead, so no descriptor leaks either way. Async-signal-safe.
bool CloseOnExecFrom3(long descriptorLimit) {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
    return true;
  }
  for (long fd = 3; fd < descriptorLimit; ++fd) {
    const int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0 && fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC) != 0) {
      return false;
    }
  }
  return true;
}

// Runs in the forked child, where only async-signal-safe calls are allowed: it forks the
// real child and leaves at once, so the real child is adopted by init and reaped there.
[[noreturn]] void RunIntermediate(int reportFd, const char* program, char* const* argv,
                                  char* const* envp, bool inheritHandles, long descriptorLimit) {
  const pid_t child = fork();
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (!inheritHandles && !CloseOnExecFrom3(descriptorLimit)) {
      WriteReport(reportFd, kReportError, errno);
      _exit(127);
    }
    execve(program, argv, envp);
    WriteReport(reportFd, kReportError, errno);
    _exit(127);
  }
  if (child < 0) {
    WriteReport(reportFd, kReportError, errno);
  } else {
    WriteReport(reportFd, kReportProcessId, child);
  }
  _exit(0);
}

// Only what this platform supports: a command line, start-up information to fill in, and
// none of the options it does not carry out.
bool IsSupportedCall(const char* applicationName, const char* commandLine, DWORD creationFlags,
                     const void* environment, const char* currentDirectory,
                     const STARTUPINFOA* startupInfo,
                     const PROCESS_INFORMATION* processInformation) {
  return applicationName == nullptr && commandLine != nullptr && creationFlags == 0 &&
         environment == nullptr && currentDirectory == nullptr && startupInfo != nullptr &&
         processInformation != nullptr;
}

// This process's environment, with the show state the caller asked for in place of any
// the environment carried, as a Windows child reads its own start-up information.
std::vector<std::string> ChildEnvironment(const STARTUPINFOA& startupInfo) {
  const std::size_t nameLength = std::strlen(kStartupShowWindowVariable);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kStartupShowWindowVariable, nameLength) != 0 ||
        (*entry)[nameLength] != '=') {
      entries.emplace_back(*entry);
    }
  }
  if ((startupInfo.dwFlags & STARTF_USESHOWWINDOW) != 0) {
    entries.push_back(std::string(kStartupShowWindowVariable) + "=" +
                      std::to_string(startupInfo.wShowWindow));
  }
  return entries;
}

// Starts the program through an intermediate child that leaves at once, so the program is
// init's to reap and never a zombie of ours, without a SIGCHLD policy that would touch the
// rest of the process (posix_spawn alone would leave the parent to wait). Gives the
// program's process id, or 0 with the reason in error.
pid_t SpawnDetached(const std::string& program, std::vector<std::string> arguments,
                    std::vector<std::string> environment, bool inheritHandles, int& error) {
  // Everything the children need is prepared here: after fork they may not allocate.
  std::vector<char*> argv = NullTerminated(arguments);
  std::vector<char*> envp = NullTerminated(environment);
  const long descriptorLimit = sysconf(_SC_OPEN_MAX);

  int reportPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC) != 0) {
    error = errno;
    return 0;
  }
  const pid_t intermediate = fork();
  if (intermediate == 0) {
    close(reportPipe[0]);
    RunIntermediate(reportPipe[1], program.c_str(), argv.data(), envp.data(), inheritHandles,
                    descriptorLimit);
  }
  const int forkError = errno;
  close(reportPipe[1]);
  if (intermediate < 0) {
    close(reportPipe[0]);
    error = forkError;
    return 0;
  }
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }

  // The pipe reaches its end when the intermediate has left and the child has started
  // its program (the pipe closes on exec) or failed to.
  pid_t processId = 0;
  error = 0;
  ChildReport report;
  ssize_t got;
  while ((got = read(reportPipe[0], &report, sizeof report)) != 0) {
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno;
      break;
    }
    if (got != sizeof report) {
      error = EIO;
      break;
    }
    if (report.kind == kReportProcessId) {
      processId = report.value;
    } else {
      error = report.value;
    }
  }
  close(reportPipe[0]);
  if (error == 0 && processId == 0) {
    error = ECHILD;
  }
  return error == 0 ? processId : 0;
}

}  // namespace

BOOL CreateProcessA(const char* applicationName, char* commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL inheritHandles, DWORD creationFlags,
                    void* environment, const char* currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
  if (!IsSupportedCall(applicationName, commandLine, creationFlags, environment, currentDirectory,
                       startupInfo, processInformation)) {
    SetLastError(EINVAL);
    return FALSE;
  }
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.front().empty()) {
    SetLastError(ENOENT);
    return FALSE;
  }
  const std::string givenProgram = arguments.front();
  const std::string program = MapProgramPath(givenProgram);
  arguments.front() = program;

  int error = 0;
  const pid_t processId =
      SpawnDetached(program, std::move(arguments), ChildEnvironment(*startupInfo),
                    inheritHandles != FALSE, error);
  if (processId == 0) {
    // The error names the program as the caller gave it and the file that stands for it
    // here, so that a user can see what is missing.
    SetLastErrorWithSubject(
        static_cast<DWORD>(error),
        "Nie można uruchomić programu „" + givenProgram + "” (plik „" + program + "”)");
    return FALSE;
  }
  *processInformation = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(processId),
                                            static_cast<DWORD>(processId)};
  return TRUE;
}

BOOL CloseHandle(void*) {
  return TRUE;
}
