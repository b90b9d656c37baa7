// Whole-file reading and atomic saving of the shared configuration texts (registry hives, ini
// files), with the traces that tell which file failed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvi::sys {

// A missing file reads as empty text; false when the file exists but cannot be read.
bool LoadConfigText(const std::string& path, std::string& text);
// Replaces the file only once the new text is completely on disk.
bool SaveConfigText(const std::string& path, const std::string& text, unsigned mode);
// The lines of a configuration text, without their line ends (LF or CRLF).
std::vector<std::string_view> SplitConfigLines(std::string_view text);

}  // namespace torvi::sys
