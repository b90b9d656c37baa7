/*
 * Converts a pair of levels between two floats and text such as "40.000000,85.500000". Both
 * directions go through std::from_chars and std::to_chars, which ignore the locale, so a decimal
 * comma can never be mistaken for the separator.
 */
#include "PhonetogramDocument.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace phonetogram {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool Number(const char*& at, const char* end, float* out) {
  while (at < end && IsBlank(*at)) ++at;
  // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
  if (at < end && *at == '+') ++at;
  const auto result = std::from_chars(at, end, *out);
  if (result.ec != std::errc() || !std::isfinite(*out)) return false;
  at = result.ptr;
  return true;
}

std::string Fixed(float value) {
  // The longest finite float takes 47 characters: a sign, 39 digits, the point and 6 decimals.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

}  // namespace

bool ParseLevels(const char* text, float* minimum, float* maximum) {
  if (text == nullptr || minimum == nullptr || maximum == nullptr) return false;
  const char* end = text + std::strlen(text);
  const char* at = text;
  if (!Number(at, end, minimum)) return false;
  while (at < end && IsBlank(*at)) ++at;
  if (at >= end || *at != ',') return false;
  ++at;
  if (!Number(at, end, maximum)) return false;
  while (at < end && IsBlank(*at)) ++at;
  return at == end;
}

std::string LevelsText(float minimum, float maximum) { return Fixed(minimum) + "," + Fixed(maximum); }

}  // namespace phonetogram
