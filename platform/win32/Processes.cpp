#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Errors.h"
#include "Modules.h"

extern char** environ;

namespace {

// Splits a command line as Windows does. The program name ends at the closing quote
// when it starts with one, else at the first blank; in the arguments, 2n backslashes
// before a quote give n backslashes and open or close quoting, 2n+1 give n and a
// literal quote, other backslashes stand as they are, and "" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      program.push_back(line[i]);
    }
    if (i < line.size()) {
      ++i;
    }
  } else {
    for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) {
      program.push_back(line[i]);
    }
  }
  arguments.push_back(program);

  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    if (i >= line.size()) {
      break;
    }
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument.push_back('"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument.push_back('"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
          argument.push_back(line[i]);
          ++i;
        }
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// A drive path X:\... names the folder drive_x/ beside this executable; backslashes
// become slashes in every path.
std::string MapProgramPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!hasDrive) {
    return path;
  }
  const std::string executable = GetModuleFileName(nullptr);
  const std::string folder = executable.substr(0, executable.find_last_of('/') + 1);
  const char drive = static_cast<char>(path[0] | 0x20);
  std::string rest = path.substr(2);
  if (!rest.empty() && rest.front() == '/') {
    rest.erase(0, 1);
  }
  return folder + "drive_" + drive + "/" + rest;
}

// What the intermediate and the final child tell the parent through the pipe.
struct ChildReport {
  int kind;
  int value;
};
constexpr int reportProcessId = 0;
constexpr int reportError = 1;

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
    WriteReport(reportFd, reportError, errno);
    _exit(127);
  }
  if (child < 0) {
    WriteReport(reportFd, reportError, errno);
  } else {
    WriteReport(reportFd, reportProcessId, child);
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
    if (std::strncmp(*entry, startupShowWindowVariable, std::strlen(startupShowWindowVariable)) !=
            0 ||
        (*entry)[std::strlen(startupShowWindowVariable)] != '=') {
      environmentEntries.emplace_back(*entry);
    }
  }
  if ((startupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0) {
    environmentEntries.push_back(std::string(startupShowWindowVariable) + "=" +
                                 std::to_string(startupInfo->wShowWindow));
  }
  std::vector<std::string> argumentCopies = arguments;
  argumentCopies.front() = program;
  std::vector<char*> argv;
  argv.reserve(argumentCopies.size() + 1);
  for (auto& argument : argumentCopies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(environmentEntries.size() + 1);
  for (auto& entry : environmentEntries) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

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
    if (report.kind == reportProcessId) {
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
