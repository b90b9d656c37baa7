// The version block of a module, for the editor's about box and splash window: its product
// version and its maker. The editor reads the file named after the program ("Chunkel.exe"), so
// the texts appear only when the executable carries that name.
#pragma once

#include <cstdint>
#include <string>

#include "VersionBlock.h"

namespace chunkel {

class SystemAppVersion {
 public:
  // The file "<program's name>.exe": the executable of that name in the applications folder.
  SystemAppVersion();
  explicit SystemAppVersion(const char* file);
  ~SystemAppVersion();
  SystemAppVersion(const SystemAppVersion&) = delete;
  SystemAppVersion& operator=(const SystemAppVersion&) = delete;

  void Open(const char* file);
  int IsValid() const { return block_.IsLoaded() ? 1 : 0; }
  // Language in the high half, code page in the low half (0x040c04b0).
  std::uint32_t GetTranslation() const { return block_.Translation(); }
  // The named string value, at most 63 characters; empty when absent or not valid. The one
  // result text, overwritten by the next call.
  const char* GetValue(const char* name);
  // "ProductVersion" with '.' for ',', cut to `depth` parts: "2. 0" at depth 2.
  std::string GetProductVersion(int depth);
  std::string GetCompanyName();
  std::string GetLegalCopyright();

 private:
  torvi::sys::VersionBlock block_;
  std::string value_;
};

}  // namespace chunkel
