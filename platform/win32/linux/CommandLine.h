#pragma once

#include <string>
#include <vector>

// How CreateProcessA reads a Windows command line on this platform. Only this folder's
// sources and its tests use it.

// Splits a command line as Windows does. The program name ends at the closing quote
// when it starts with one, else at the first blank; in the arguments, 2n backslashes
// before a quote give n backslashes and open or close quoting, 2n+1 give n and a
// literal quote, other backslashes stand as they are, and "" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(const std::string& line);

// A drive path X:\... (either letter case) names the folder drive_x/ beside this
// executable; backslashes become slashes in every path.
std::string MapProgramPath(std::string path);
