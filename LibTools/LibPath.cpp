#include "LibPath.h"

#include <algorithm>

namespace chunkel {

LibPath::LibPath() = default;

LibPath::LibPath(const char* path) { Split(path); }

LibPath& LibPath::operator=(const char* path) {
  Split(path);
  return *this;
}

// A new split forgets the lists of the old path.
void LibPath::Split(const char* path) { SetParts(path); }

std::string LibPath::GetExt(bool withPoint) const {
  std::string extension = parts_.Extension();
  if (!withPoint) extension.erase(std::remove(extension.begin(), extension.end(), '.'), extension.end());
  return extension;
}

}  // namespace chunkel
