#include "RuntimeNames.h"

#include <cstdio>

#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::sys {

std::string RuntimeSubfolder(const std::string& name) {
  const std::string folder = RuntimeFolder() + "/" + name;
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string ObjectFileName(const std::string& objectName) {
  // Windows object names go up to MAX_PATH; beyond that the name is refused, never cut (two
  // long names must not meet in one file).
  constexpr std::size_t kMaxName = 260;
  if (objectName.empty() || objectName.size() > kMaxName) return {};
  std::string file;
  for (const char c : objectName) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '_' || byte == '-') {
      file += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      file += escaped;
    }
  }
  return file;
}

std::string NamedObjectBase(const std::string& kind, const std::string& objectName) {
  const std::string file = ObjectFileName(objectName);
  const std::string folder = file.empty() ? std::string() : RuntimeSubfolder(kind);
  if (folder.empty()) {
    TraceFormat("%s \"%s\" cannot be made\n", kind.c_str(), objectName.c_str());
    return {};
  }
  return folder + "/" + file;
}

}  // namespace torvi::sys
