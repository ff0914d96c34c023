#include "ShortText.h"

std::string ShortText(std::string_view text, std::size_t longest) {
  if (text.size() <= longest) {
    return std::string(text);
  }
  std::size_t cut = longest;
  // UTF-8 continuation bytes are 10xxxxxx: step back to the first byte of the character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
    --cut;
  }
  return std::string(text.substr(0, cut)) + "…";
}
