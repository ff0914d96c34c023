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

// Runs in the forked child, where only async-signal-safe calls are allowed: it forks the
// real child and leaves at once, so the real child is adopted by init and reaped there.
[[noreturn]] void RunIntermediate(int reportFd, const char* program, char* const* argv,
                                  char* const* envp, bool inheritHandles) {
  const pid_t child = fork();
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (!inheritHandles) {
      close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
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

}  // namespace

BOOL CreateProcessA(const char* applicationName, char* commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL inheritHandles, DWORD creationFlags,
                    void* environment, const char* currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
  if (applicationName != nullptr || commandLine == nullptr || creationFlags != 0 ||
      environment != nullptr || currentDirectory != nullptr || startupInfo == nullptr ||
      processInformation == nullptr) {
    SetLastError(EINVAL);
    return FALSE;
  }
  const std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.front().empty()) {
    SetLastError(ENOENT);
    return FALSE;
  }
  const std::string program = MapProgramPath(arguments.front());
  // A failure names the program as the caller gave it and the file that stands for it
  // here, so that a user can see what is missing.
  const auto fail = [&arguments, &program](int error) {
    SetLastErrorWithSubject(
        static_cast<DWORD>(error),
        "Nie można uruchomić programu „" + arguments.front() + "” (plik „" + program + "”)");
    return FALSE;
  };

  // Everything the children need is prepared here: after fork they may not allocate.
  std::vector<std::string> environmentEntries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kStartupShowWindowVariable, std::strlen(kStartupShowWindowVariable)) !=
            0 ||
        (*entry)[std::strlen(kStartupShowWindowVariable)] != '=') {
      environmentEntries.emplace_back(*entry);
    }
  }
  if ((startupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0) {
    environmentEntries.push_back(std::string(kStartupShowWindowVariable) + "=" +
                                 std::to_string(startupInfo->wShowWindow));
  }
  std::vector<std::string> argumentCopies = arguments;
  argumentCopies.front() = program;
  std::vector<char*> argv = NullTerminated(argumentCopies);
  std::vector<char*> envp = NullTerminated(environmentEntries);

  int reportPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC) != 0) {
    return fail(errno);
  }
  const pid_t intermediate = fork();
  if (intermediate == 0) {
    close(reportPipe[0]);
    RunIntermediate(reportPipe[1], program.c_str(), argv.data(), envp.data(),
                    inheritHandles != FALSE);
  }
  const int forkError = errno;
  close(reportPipe[1]);
  if (intermediate < 0) {
    close(reportPipe[0]);
    return fail(forkError);
  }
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }

  // The pipe reaches its end when the intermediate has left and the child has started
  // its program (the pipe closes on exec) or failed to.
  int processId = 0;
  int error = 0;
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
  if (error != 0 || processId == 0) {
    return fail(error != 0 ? error : ECHILD);
  }
  *processInformation = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(processId),
                                            static_cast<DWORD>(processId)};
  return TRUE;
}

BOOL CloseHandle(void*) {
  return TRUE;
}
