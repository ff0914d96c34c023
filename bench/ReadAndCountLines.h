#pragma once

#include <string>

// The floor of a load of the configuration file: reading the file's bytes into one buffer
// and counting its lines.
void ReadAndCountLines(const std::string& path);
