#pragma once

#include <filesystem>
#include <string>

// A file's bytes exactly as they are on disk, with no line-end translation.

// The file's bytes; empty when it cannot be read, which a test's comparison then shows.
std::string ReadBytes(const std::filesystem::path& file);

// Replaces the file's content with the bytes, creating it where it is missing.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
