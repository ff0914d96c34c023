#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Json.h"

// Native messaging's framing, both ways: each message is a 4-byte little-endian length
// followed by that many bytes of UTF-8 JSON.
//
// Both directions are bounded. A message from the browser longer than
// kLongestIncomingBytes is skipped with a line on the error stream (its bytes are dropped
// as they come, so nothing near the length it claims is ever allocated), and so is one
// that is not a JSON object; the reader goes on with the next message. A message to the
// browser longer than kLongestOutgoingBytes is not framed, since the browser ends a host
// that sends one.
class FrameReader {
 public:
  static constexpr std::int64_t kLongestIncomingBytes = std::int64_t{8} * 1024 * 1024;
  static constexpr std::int64_t kLongestOutgoingBytes = std::int64_t{1024} * 1024;

  using Received = std::function<void(const Json& message)>;

  explicit FrameReader(Received received) : received_(std::move(received)) {}

  // Takes the next bytes read, which may end anywhere in a message, and hands on every
  // message they complete. The handler may Stop() the reader.
  void Take(std::string_view bytes);
  // Hands on no further message.
  void Stop() { stopped_ = true; }

  // The message framed for the browser; nothing, with the reason in Polish (it reaches
  // Kafran's error box after the browser's name), when it is too long.
  static std::optional<std::string> Frame(const Json& message, std::string* error);

 private:
  void TakeMessages();

  Received received_;
  std::string buffer_;
  // Where the unread part of buffer_ starts: messages are taken without moving the rest.
  std::size_t start_ = 0;
  // Bytes of a refused message still to be dropped.
  std::int64_t skipping_ = 0;
  bool stopped_ = false;
};
