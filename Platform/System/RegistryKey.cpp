/*
 * Holds a hive as a tree of keys and turns that tree into text and back. A key keeps its values
 * and subkeys in vectors, which hold the stored order, and beside them two hash indexes by folded
 * name for lookup, so adding or removing must change vector and index together. ParseHive makes
 * keys through CreatePath and fills them through SetValue, while FormatHive walks the tree and
 * writes sections that ParseHive reads again. The escape and quote helpers work as pairs: a change
 * to the writing one needs the matching change in the reading one.
 */
#include "RegistryKey.h"

#include <algorithm>
#include <cstdio>

#include "ConfigText.h"
#include "Cp1252.h"
#include "Trace.h"

namespace torvi::sys {
namespace {

// Key names live in section headers, where '\' separates keys and ']' ends the header: those,
// '[', '%' and control characters are written as %XX.
std::string EscapeKeyName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // '%' itself is escaped so that a name that looks like an escape survives the round trip:
    // "%41" is written "%2541" and read back as "%41", not as "A".
    if (c == '%' || c == '\\' || c == '[' || c == ']' || u < 0x20 || u == 0x7F) {
      // Room for '%', two hex digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string UnescapeKeyName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it stands for itself, so "50%" stays "50%", while "%5C"
    // gives 5 * 16 + 12 = 92, the '\'.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Quoted texts: '\' and '"' escaped as in the export format; a line end inside a value is
// written "\r" or "\n" so the value stays on its line.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool Unquote(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    // The escaped character is consumed here, so an escaped quote does not end the text. A '\' at
    // the very end of the line is kept as text, but the loop then ends without a closing quote and
    // the answer is false.
    if (c == '\\' && pos + 1 < text.size()) {
      const char next = text[++pos];
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    } else {
      out += c;
    }
  }
  return false;
}

// Needs a non-empty line, which ParseHive ensures by skipping blank ones. On false, `name` may
// already have been changed.
bool ParseValueLine(std::string_view line, std::string& name, RegistryValue& value) {
  std::size_t pos = 0;
  if (line[0] == '@') {
    name.clear();
    pos = 1;
  } else if (!Unquote(line, pos, name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  const std::string_view data = line.substr(pos);
  if (!data.empty() && data[0] == '"') {
    std::string text;
    // Anything after the closing quote makes the whole line unreadable.
    if (!Unquote(line, pos, text) || pos != line.size()) return false;
    value = RegistryValue::String(std::move(text));
    return true;
  }
  constexpr std::string_view kDword = "dword:";
  // One to eight digits are accepted, so the sum below stays within 32 bits: "dword:0000001f"
  // gives 1 * 16 + 15 = 31.
  if (data.size() > kDword.size() && data.size() <= kDword.size() + 8 &&
      RegistryKey::SameName(data.substr(0, kDword.size()), kDword)) {
    std::uint32_t number = 0;
    for (const char c : data.substr(kDword.size())) {
      const int digit = HexDigit(c);
      if (digit < 0) return false;
      number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    value = RegistryValue::Dword(number);
    return true;
  }
  return false;
}

}  // namespace

RegistryPath SplitKeyPath(std::string_view text) {
  RegistryPath path;
  std::size_t start = 0;
  // After a trailing '\' start equals the size, and the last piece is empty. Empty pieces are
  // dropped, so "\A\\B\" gives A and B.
  while (start <= text.size()) {
    const auto end = text.find('\\', start);
    const auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) path.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return path;
}

std::string RegistryKey::Folded(std::string_view name) { return Cp1252Lower(name); }

RegistryKey* RegistryKey::Find(std::string_view name) {
  const auto it = childIndex_.find(Folded(name));
  return it == childIndex_.end() ? nullptr : it->second;
}

const RegistryKey* RegistryKey::Find(std::string_view name) const {
  // The other overload only looks up and changes nothing, so the cast modifies no key.
  return const_cast<RegistryKey*>(this)->Find(name);
}

RegistryKey* RegistryKey::FindOrCreate(std::string_view name) {
  if (name.empty()) return nullptr;
  auto [it, added] = childIndex_.try_emplace(Folded(name), nullptr);
  if (!added) return it->second;
  // Keys sit behind unique_ptr, so a growing vector does not move them and the raw pointers in
  // childIndex_ stay valid.
  children_.push_back(std::make_unique<RegistryKey>(std::string(name)));
  it->second = children_.back().get();
  return it->second;
}

// Case folding keeps every character one byte: names of different lengths never match.
bool RegistryKey::SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Cp1252CompareNoCase(a, b) == 0;
}

bool RegistryKey::SamePath(const RegistryPath& a, const RegistryPath& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameName);
}

bool RegistryKey::IsCreatable(const RegistryPath& path) {
  return path.size() <= kMaxDepth &&
         std::none_of(path.begin(), path.end(), [](const std::string& name) { return name.empty(); });
}

RegistryKey* RegistryKey::FindPath(const RegistryPath& path) {
  RegistryKey* key = this;
  for (const auto& name : path) {
    key = key->Find(name);
    if (!key) return nullptr;
  }
  return key;
}

const RegistryKey* RegistryKey::FindPath(const RegistryPath& path) const {
  return const_cast<RegistryKey*>(this)->FindPath(path);
}

RegistryKey* RegistryKey::CreatePath(const RegistryPath& path) {
  // The whole path is checked before the first key is made, so a refused path leaves no parents
  // behind and FindOrCreate below cannot return null. An empty path passes and gives this key
  // itself.
  if (!IsCreatable(path)) {
    if (path.size() > kMaxDepth) TraceFormat("Registry, a key nested deeper than %zu levels is refused\n", kMaxDepth);
    return nullptr;
  }
  RegistryKey* key = this;
  for (const auto& name : path) key = key->FindOrCreate(name);
  return key;
}

bool RegistryKey::RemoveChild(std::string_view name) {
  const auto indexed = childIndex_.find(Folded(name));
  if (indexed == childIndex_.end()) return false;
  // The address is copied first because erasing the index entry ends the use of `indexed`. The
  // other entries hold pointers, not positions, so they need no update. The child's subtree is
  // destroyed with it, and pointers into it dangle.
  const RegistryKey* child = indexed->second;
  childIndex_.erase(indexed);
  children_.erase(std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; }));
  return true;
}

// The pointer leads into values_, so it holds only until a value is added or removed.
const RegistryValue* RegistryKey::Value(std::string_view name) const {
  const auto it = valueIndex_.find(Folded(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second].second;
}

void RegistryKey::SetValue(std::string_view name, const RegistryValue& value) {
  // A new name is indexed at the current size, the position it is about to take. A known name
  // keeps its place and first spelling, and only its value changes.
  const auto [it, added] = valueIndex_.try_emplace(Folded(name), values_.size());
  if (added) {
    values_.emplace_back(std::string(name), value);
  } else {
    values_[it->second].second = value;
  }
}

bool RegistryKey::RemoveValue(std::string_view name) {
  const auto indexed = valueIndex_.find(Folded(name));
  if (indexed == valueIndex_.end()) return false;
  const std::size_t position = indexed->second;
  valueIndex_.erase(indexed);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
  // The values behind the gap moved down by one. With a, b, c at 0, 1, 2, removing b puts c at 1,
  // and its index entry must follow.
  IndexValuesFrom(position);
  return true;
}

void RegistryKey::IndexValuesFrom(std::size_t first) {
  for (std::size_t i = first; i < values_.size(); ++i) valueIndex_[Folded(values_[i].first)] = i;
}

// Subkeys of the same name are merged, not replaced, so what exists only in this key stays. A
// subkey without values is created too.
void RegistryKey::MergeFrom(const RegistryKey& from) {
  for (const auto& [name, value] : from.values_) SetValue(name, value);
  for (const auto& child : from.children_) FindOrCreate(child->name_)->MergeFrom(*child);
}

std::string RegistryKey::FormatHive() const {
  std::string out = "REGEDIT4\r\n";
  // Depth first without recursion, one path buffer grown and cut back as the walk goes down and
  // up: the work is linear in the size of the text.
  struct Level {
    const RegistryKey* key;
    std::size_t next;        // the next child to visit
    std::size_t pathLength;  // of the parent's path
  };
  std::vector<Level> stack{{this, 0, 0}};
  std::string path;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.key->children_.size()) {
      // Cuts the path back to the parent's. For B below A, B was pushed with length 1, so "A\B"
      // becomes "A" again.
      path.resize(level.pathLength);
      stack.pop_back();
      continue;
    }
    const RegistryKey& child = *level.key->children_[level.next++];
    const std::size_t parentLength = path.size();
    if (stack.size() > 1) path += '\\';
    path += EscapeKeyName(child.name_);
    out += "\r\n[";
    out += path;
    out += "]\r\n";
    child.FormatValues(out);
    // `level` refers into the stack, which this push may reallocate, so it must not be used
    // afterwards.
    stack.push_back({&child, 0, parentLength});
  }
  return out;
}

void RegistryKey::FormatValues(std::string& out) const {
  for (const auto& [name, value] : values_) {
    // The default value is a bare @, which keeps it apart from a value actually named "@", since
    // that one is quoted.
    out += name.empty() ? std::string("@") : Quote(name);
    if (value.type == RegistryType::Dword) {
      char number[20];
      std::snprintf(number, sizeof number, "=dword:%08x\r\n", static_cast<unsigned>(value.number));
      out += number;
    } else {
      out += "=" + Quote(value.text) + "\r\n";
    }
  }
}

bool RegistryKey::ParseHive(std::string_view text) {
  // Clearing comes before the header check, so a refused text leaves the key empty.
  values_.clear();
  children_.clear();
  valueIndex_.clear();
  childIndex_.clear();
  bool headerSeen = false;
  RegistryKey* current = nullptr;
  for (const std::string_view line : SplitConfigLines(text)) {
    if (line.empty() || line[0] == ';') continue;
    if (!headerSeen) {
      if (line != "REGEDIT4") return false;
      headerSeen = true;
      continue;
    }
    if (line[0] == '[') {
      // Dropping the previous key first means that values under an unreadable header are skipped
      // instead of landing in the section before it.
      current = nullptr;
      if (line.back() == ']') {
        RegistryPath path;
        // Splitting must come before unescaping: "A%5CB" is one key named "A\B", and the other
        // order would make two keys of it.
        for (const auto& piece : SplitKeyPath(line.substr(1, line.size() - 2))) path.push_back(UnescapeKeyName(piece));
        if (!path.empty()) current = CreatePath(path);
      }
      if (!current) TraceFormat("Registry, unreadable key line %.*s\n", static_cast<int>(line.size()), line.data());
      continue;
    }
    std::string name;
    RegistryValue value;
    if (current && ParseValueLine(line, name, value)) {
      current->SetValue(name, value);
    } else {
      TraceFormat("Registry, unreadable value line %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  return true;
}

}  // namespace torvi::sys
