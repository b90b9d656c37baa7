/*
 * Loads and saves whole configuration files and cuts their text into lines, reporting file
 * failures by a trace and a false result.
 */
#include "ConfigText.h"

#include "FileIo.h"
#include "Trace.h"

namespace torvi::sys {

bool LoadConfigText(const std::string& path, std::string& text) {
  // Cleared first so that a missing file leaves no old text behind.
  text.clear();
  if (!io::Exists(path)) return true;
  if (io::ReadAll(path, text)) return true;
  TraceFormat("Configuration, cannot read %s\n", path.c_str());
  return false;
}

bool SaveConfigText(const std::string& path, const std::string& text, unsigned mode) {
  int error = 0;
  auto out = io::AtomicFile::Create(path, &error, mode);
  if (!out) {
    TraceFormat("Configuration, cannot write %s (errno %d)\n", path.c_str(), error);
    return false;
  }
  out->Write(text.data(), text.size());
  if (!out->Commit()) {
    TraceFormat("Configuration, saving %s failed\n", path.c_str());
    return false;
  }
  return true;
}

// The views point into the text, so its buffer must outlive them. "a\r\n\r\nb\n" gives "a", an
// empty line and "b"; the final line end adds no empty line.
std::vector<std::string_view> SplitConfigLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace torvi::sys
