/*
 * Cuts the text to size - 1 bytes and uses memmove, so text and field may overlap.
 */
#include "TextCopy.h"

#include <cstring>

namespace torvi {

void CopyText(char* field, std::size_t size, const char* text) {
  if (field == nullptr || size == 0) return;
  std::size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n >= size) n = size - 1;
  if (n > 0) std::memmove(field, text, n);
  field[n] = '\0';
}

}  // namespace torvi
