#include "CommonStrings.h"

namespace torvi::res {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string AfterFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

}  // namespace torvi::res
