#pragma once

#include <cstddef>

// Checks that bytes handed in one piece after another are well-formed UTF-8: no stray
// continuation byte, no sequence cut short, no overlong form, no surrogate and nothing
// above U+10FFFF. In pieces, so that a pass over a text that reads it for another reason
// checks it on the way, a sequence split between two pieces included.
class Utf8Stream {
 public:
  void Take(const unsigned char* bytes, std::size_t size);

  // False once a byte broke the form.
  bool Valid() const { return valid_; }
  // Between two characters: the next byte begins one.
  bool BetweenCharacters() const { return needed_ == 0; }
  // The bytes so far are well-formed UTF-8 and end with a whole character.
  bool Finished() const { return valid_ && needed_ == 0; }

 private:
  bool valid_ = true;
  // Continuation bytes still to come, and the range the next one must fall in.
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};
