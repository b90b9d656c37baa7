#include "DecimalSeparator.h"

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

void SetDecimalSeparatorProvider(std::function<char()> provider) { Provider() = std::move(provider); }

}  // namespace torvi::ui
