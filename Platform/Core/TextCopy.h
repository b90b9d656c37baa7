// Copying text into a fixed-size field of a record: truncated so that the terminating zero
// always fits, never past the field.
#pragma once

#include <cstddef>

namespace torvi {

// A null text copies as empty; a field of size 0 is left alone.
void CopyText(char* field, std::size_t size, const char* text);
template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
  CopyText(field, N, text);
}

}  // namespace torvi
