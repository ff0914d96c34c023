#include "Utf8Stream.h"

void Utf8Stream::Take(const unsigned char* bytes, std::size_t size) {
  for (std::size_t at = 0; at < size && valid_; ++at) {
    const unsigned char byte = bytes[at];
    if (needed_ > 0) {
      valid_ = byte >= low_ && byte <= high_;
      low_ = 0x80;
      high_ = 0xBF;
      --needed_;
      continue;
    }
    if (byte < 0x80) {
      continue;
    }
    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF, as the Unicode standard's table of well-formed sequences gives them.
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      low_ = byte == 0xE0 ? 0xA0 : 0x80;
      high_ = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      low_ = byte == 0xF0 ? 0x90 : 0x80;
      high_ = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
      valid_ = false;
    }
  }
}
