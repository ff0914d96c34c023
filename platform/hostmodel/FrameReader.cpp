/*
 * Cuts a byte stream into length-prefixed JSON messages and builds such frames for the other
 * direction. Take appends to buffer_, TakeMessages hands on each complete message while moving
 * start_ forward, and Take then drops the used bytes in one go. An incomplete header or body stays
 * in buffer_ for the next call.
 */
#include "FrameReader.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kHeaderBytes = 4;

std::int64_t LengthAt(std::string_view bytes) {
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kHeaderBytes; ++i) {
    // The cast to unsigned char keeps a byte such as 0xFF from spreading its sign over the higher
    // bytes. The bytes 2C 01 00 00 give 0x2C + 0x100 = 300.
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return length;
}

}  // namespace

void FrameReader::Take(std::string_view bytes) {
  // buffer_ is empty while a message is being skipped, so whatever this chunk holds after the
  // skipped bytes begins with a header.
  if (skipping_ > 0) {
    const auto dropped = std::min<std::int64_t>(skipping_, static_cast<std::int64_t>(bytes.size()));
    skipping_ -= dropped;
    bytes.remove_prefix(static_cast<std::size_t>(dropped));
  }
  buffer_.append(bytes);
  TakeMessages();
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

void FrameReader::TakeMessages() {
  while (!stopped_ && skipping_ == 0 && buffer_.size() - start_ >= kHeaderBytes) {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const std::int64_t length = LengthAt(rest);
    const auto held = static_cast<std::int64_t>(rest.size() - kHeaderBytes);
    if (length > kLongestIncomingBytes) {
      std::fprintf(stderr,
                   "kafran-host: skipped a message of %lld bytes from the browser, over the "
                   "limit of %lld\n",
                   static_cast<long long>(length), static_cast<long long>(kLongestIncomingBytes));
      // For a length of 10000000 with 100 bytes held, 100 are passed over now and 9999900 are left
      // for Take to drop.
      const std::int64_t here = std::min(length, held);
      skipping_ = length - here;
      start_ += kHeaderBytes + static_cast<std::size_t>(here);
      continue;
    }
    if (held < length) {
      return;
    }
    const std::string_view body = rest.substr(kHeaderBytes, static_cast<std::size_t>(length));
    // Moved on before parsing, so a message that is refused, or a handler that stops the reader,
    // still leaves start_ at the next header.
    start_ += kHeaderBytes + static_cast<std::size_t>(length);
    const std::optional<Json> message = Json::Parse(body);
    if (!message || !message->IsObject()) {
      std::fprintf(stderr,
                   "kafran-host: skipped a message from the browser that is not a JSON "
                   "object (%lld bytes)\n",
                   static_cast<long long>(length));
      continue;
    }
    received_(*message);
  }
}

std::optional<std::string> FrameReader::Frame(const Json& message, std::string* error) {
  const std::string body = message.Text();
  if (static_cast<std::int64_t>(body.size()) > kLongestOutgoingBytes) {
    *error = "wiadomość ma " + std::to_string(body.size()) +
             " bajtów, a przeglądarka przyjmuje najwyżej " + std::to_string(kLongestOutgoingBytes);
    return std::nullopt;
  }
  std::string frame(kHeaderBytes, '\0');
  for (std::size_t i = 0; i < kHeaderBytes; ++i) {
    frame[i] = static_cast<char>((body.size() >> (8 * i)) & 0xFFU);
  }
  frame.append(body);
  return frame;
}
