// A program's version block, read from its executable's resources without running it: the
// query rules below the suite's LibVersionInfo and the editor's SystemAppVersion. The block's
// string values are looked up under its first translation, "\StringFileInfo\<%08x>\<name>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace torvi::sys {

class ResourceTable;

class VersionBlock {
 public:
  VersionBlock();
  ~VersionBlock();
  VersionBlock(const VersionBlock&) = delete;
  VersionBlock& operator=(const VersionBlock&) = delete;

  // Reads the block of a file, found whatever its case; a program's Windows name ("Chunkel.exe")
  // finds its executable, a bare name in the applications folder (the running program's folder
  // until the configuration names one). False, and nothing loaded, when the file has no block or
  // the block no translation table.
  bool Load(const std::string& path);
  bool IsLoaded() const { return table_ != nullptr; }
  // The first entry of "\VarFileInfo\Translation" with its halves swapped: language in the high
  // half, code page in the low half, so "%08x" prints as the string table is named (040c04b0).
  std::uint32_t Translation() const { return translation_; }
  // A string value of the block's translation, up to its first nul; empty when absent or when
  // nothing is loaded.
  std::string Value(std::string_view name) const;

  // A version text ("2, 0, 4, 1") with '.' for ',' (the blanks stay), cut to its first `depth`
  // parts when `depth` is below 4: each search for a '.' starts after the last one found, a
  // failed search makes the next one start over, and the text before the last point found is
  // kept (nothing when that search failed).
  static std::string CutVersion(std::string text, int depth);

 private:
  std::uint32_t translation_ = 0;
  std::unique_ptr<ResourceTable> table_;
};

}  // namespace torvi::sys
