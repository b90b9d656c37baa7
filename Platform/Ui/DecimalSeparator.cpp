/*
 * Asks a replaceable provider for the separator character, and falls back to a point when none is
 * set or it answers a null character.
 */
#include "DecimalSeparator.h"

#include <utility>

namespace torvi::ui {
namespace {
std::function<char()>& Provider() {
  static std::function<char()> provider;
  return provider;
}
}  // namespace

char DecimalSeparator() {
  const auto& provider = Provider();
  if (!provider) return '.';
  char c = provider();
  return c != '\0' ? c : '.';
}

std::function<char()> SetDecimalSeparatorProvider(std::function<char()> provider) {
  return std::exchange(Provider(), std::move(provider));
}

}  // namespace torvi::ui
