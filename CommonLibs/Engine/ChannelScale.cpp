/*
 * Turns scale values into profile text and back with to_chars and from_chars, which ignore the
 * user's locale.
 */
#include "ChannelScale.h"

#include <charconv>

std::string FormatScaleValue(float value, int decimals) {
  // Room for the largest float at six decimals (39 digits, point, sign); a longer result fails and
  // gives an empty string.
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string ScaleKey(const char* name, bool maximum) {
  return std::string(name != nullptr ? name : "") + (maximum ? " MaxScale" : " MinScale");
}

float ParseScaleEnd(const std::string& text, float automatic) {
  return text == kAutoScaleText ? automatic : ParseScaleValue(text);
}

std::string FormatScaleEnd(float value, bool automatic) { return automatic ? kAutoScaleText : FormatScaleValue(value, 6); }

float ParseScaleValue(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  // from_chars accepts no plus sign; when it finds no number, value stays 0.
  if (text[at] == '+') ++at;
  float value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}
