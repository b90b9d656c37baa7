/*
 * Keeps an ini file as a list of sections, each a list of lines, and edits single lines in place.
 * Parse stores the text of ordinary lines and notes a key for those that have one; Get, Set,
 * Remove and Keys go by that key, and Format writes the text back with CRLF ends. Element 0 of
 * sections_ holds the lines before the first header, and searches by section name skip it.
 */
#include "IniFile.h"

#include <algorithm>

#include "ConfigText.h"
#include "Cp1252.h"

namespace torvi::sys {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) { return Cp1252CompareNoCase(a, b) == 0; }

}  // namespace

void IniFile::Parse(std::string_view text) {
  sections_.clear();
  sections_.push_back({});
  for (const std::string_view line : SplitConfigLines(text)) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
      sections_.push_back({std::string(Trim(trimmed.substr(1, trimmed.find(']') - 1))), {}});
      continue;
    }
    Line entry{std::string(line), {}};
    const auto equals = line.find('=');
    // A line such as "=5" gets an empty key, so like a comment it is kept but not found.
    if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string_view::npos) {
      entry.key = std::string(Trim(line.substr(0, equals)));
    }
    sections_.back().lines.push_back(std::move(entry));
  }
}

std::string IniFile::Format() const {
  std::string out;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (i > 0) out += "[" + section.name + "]\r\n";
    for (const Line& line : section.lines) out += line.text + "\r\n";
  }
  return out;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // Where a name occurs twice, the first section wins, for reading and writing alike.
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, name)) return &sections_[i];
  }
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  return const_cast<IniFile*>(this)->FindSection(name);
}

bool IniFile::Get(std::string_view section, std::string_view key, std::string& value) const {
  const Section* found = FindSection(section);
  if (!found) return false;
  for (const Line& line : found->lines) {
    if (line.key.empty() || !SameName(line.key, key)) continue;
    // The value starts after the first '=', so "a=b=c" reads as "b=c". Quotes come off after
    // trimming, which keeps the blanks inside them; the size test leaves a lone quote alone.
    std::string_view text = Trim(std::string_view(line.text).substr(line.text.find('=') + 1));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    value = std::string(text);
    return true;
  }
  return false;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Without the front element, the first new section would land at index 0, where FindSection does
  // not look.
  if (sections_.empty()) sections_.push_back({});
  Section* found = FindSection(section);
  if (!found) {
    // A blank line before a new section, as the system's writer leaves it.
    Section& last = sections_.back();
    // An entirely empty file gets no blank line at its top.
    if (sections_.size() > 1 || !last.lines.empty()) {
      if (last.lines.empty() || !Trim(last.lines.back().text).empty()) last.lines.push_back({});
    }
    // push_back may move the sections, so last must not be used after it, and found is taken only
    // then.
    sections_.push_back({std::string(section), {}});
    found = &sections_.back();
  }
  std::string text = std::string(key) + "=" + std::string(value);
  // A line end inside would split the entry and change what the next reader sees.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  for (Line& line : found->lines) {
    if (!line.key.empty() && SameName(line.key, key)) {
      line.text = text;
      return;
    }
  }
  // After the section's last key, before its trailing blank lines.
  auto at = found->lines.end();
  while (at != found->lines.begin() && Trim((at - 1)->text).empty()) --at;
  // The lines "a=1" and "" become "a=1", the new key and "", so the gap before the next section
  // stays.
  found->lines.insert(at, Line{text, std::string(key)});
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (!found) return false;
  const auto it = std::find_if(found->lines.begin(), found->lines.end(),
                               [&](const Line& line) { return !line.key.empty() && SameName(line.key, key); });
  if (it == found->lines.end()) return false;
  // Only the first match goes; the section stays even when it has no keys left.
  found->lines.erase(it);
  return true;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section)) {
    for (const Line& line : found->lines) {
      if (!line.key.empty()) keys.push_back(line.key);
    }
  }
  return keys;
}

}  // namespace torvi::sys
