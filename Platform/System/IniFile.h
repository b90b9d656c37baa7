// A Windows profile (ini) file in memory, read and written as other programs read it: sections
// "[name]" of "key=value" lines, sections and keys compared without regard to case, values as
// CP1252 bytes, CRLF line ends. Comments and lines it does not understand are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvi::sys {

class IniFile {
 public:
  void Parse(std::string_view text);
  std::string Format() const;

  // False when the section or key is missing. Blanks around the value, and one pair of double
  // quotes around it, are dropped as the system's reader does.
  bool Get(std::string_view section, std::string_view key, std::string& value) const;
  // Adds the section and the key when missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Remove(std::string_view section, std::string_view key);
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  struct Line {
    std::string text;  // the line as read or written, without its line end
    std::string key;   // empty for a section header, comment or blank line
  };
  struct Section {
    std::string name;  // empty for the lines before the first section
    std::vector<Line> lines;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  std::vector<Section> sections_;
};

}  // namespace torvi::sys
