// The version block of an executable file: the about box shows the running program's product
// version, company and copyright from it, the manager lists every program's file version, and
// the board recorder turns its own product version into a number. Read from the file's
// resources without running it.
#pragma once

#include <cstdint>
#include <string>

#include "VersionBlock.h"

class LibVersionInfo {
 public:
  // The running program's own file.
  LibVersionInfo();
  explicit LibVersionInfo(const char* path);
  ~LibVersionInfo();
  LibVersionInfo(const LibVersionInfo&) = delete;
  LibVersionInfo& operator=(const LibVersionInfo&) = delete;

  // Reads the block of a file ("Prosody.exe" finds the executable "Prosody"); the loaded flag.
  int Load(const char* path);
  int IsValid() const { return block_.IsLoaded() ? 1 : 0; }
  // Language in the high half, code page in the low half (0x040904b0).
  std::uint32_t GetTranslation() const { return block_.Translation(); }
  // A string value of the block's translation, at most 511 bytes; empty when missing. The one
  // result text, overwritten by the next call.
  const char* GetValue(const char* name);
  // "ProductVersion" with '.' for ',', cut to its first `parts` components when below 4.
  std::string GetProductVersion(int parts);

 private:
  torvi::sys::VersionBlock block_;
  std::string value_;
};
