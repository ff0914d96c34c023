/*
 * Converts text by asking the system for the needed length first and then filling a string of
 * exactly that size.
 */
#pragma once

#include <windows.h>

#include <string>

// UTF-8, the host model's text, to and from UTF-16, COM's. Invalid input becomes U+FFFD.
inline std::wstring WideFromUtf8(const std::string& text) {
  // The system call treats a length of zero as an error.
  if (text.empty()) {
    return std::wstring();
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

inline std::string Utf8FromWide(const wchar_t* text, std::size_t size) {
  if (size == 0) {
    return std::string();
  }
  // Lengths differ between the encodings: "ł" is one UTF-16 unit but two bytes. The last two
  // arguments must be null for CP_UTF8.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}
