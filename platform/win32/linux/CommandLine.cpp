/*
 * Turns a Windows command line into arguments and its program name into a path on this platform.
 * CreateProcessA splits the line first, then maps the first argument. Neither step keeps state,
 * but mapping a drive path asks for the executable's own path, which raises EOSError when it
 * cannot be read.
 */
#include "CommandLine.h"

#include "Modules.h"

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
  // Pushed even when empty, so the result has a first element and CreateProcessA may call front()
  // on it.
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
        // With three backslashes, 3 / 2 keeps one and the odd one left makes the quote literal.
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
        // The backslashes may have ended at a blank, which closes an unquoted argument, so the
        // test is made again.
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
  // Setting bit 0x20 lowers an ASCII letter: D:\bin\a.exe beside /opt/app/main becomes
  // /opt/app/drive_d/bin/a.exe.
  const char drive = static_cast<char>(path[0] | 0x20);
  std::string rest = path.substr(2);
  if (!rest.empty() && rest.front() == '/') {
    rest.erase(0, 1);
  }
  return folder + "drive_" + drive + "/" + rest;
}
