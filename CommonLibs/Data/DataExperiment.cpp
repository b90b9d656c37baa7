/*
 * Holds entries as strings in a map and turns them into header and "key=value" lines and back.
 * Load and the loading side of Serialize share ParseEntries; Save and the storing side share Text.
 * The typed setters all end in SetString, where Storable refuses what a line cannot hold, and the
 * getters convert the stored text when asked. ReadSubject and IsExperimentFile look into a file
 * without building the map.
 */
#include "DataExperiment.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DebugAssert.h"
#include "FileIo.h"
#include "Trace.h"

namespace {

// An experiment file is a few kilobytes; anything far larger is not one.
constexpr std::int64_t kLargestFile = 16 << 20;
constexpr std::size_t kLongestFormatted = 511;
constexpr std::size_t kLongestSubject = 1023;

// The size is checked before reading, so an oversized file is never loaded into memory. A negative
// size counts as failure.
bool ReadText(const char* path, std::string* text) {
  if (!path) return false;
  const std::int64_t size = torvi::io::FileSize(path);
  if (size < 0 || size > kLargestFile) return false;
  return torvi::io::ReadAll(path, *text);
}

// Calls fn(line) for each line of the text, without its line feed and a carriage return before it.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
  // The scan ends early when fn returns false. A final line feed adds no empty line: "a\n" gives
  // one line, while "a\n\nb" gives three. A last line without a feed is still delivered.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && text[start + length - 1] == '\r') --length;
    if (!fn(std::string_view(text).substr(start, length))) return;
    start = next;
  }
}

// Only keys are barred from holding "=", because parsing splits at the first one: "a=b=c" reads
// back as key "a" with value "b=c".
bool Storable(const char* key, const char* value) {
  if (!key || !value) return false;
  return std::strpbrk(key, "=\r\n") == nullptr && std::strpbrk(value, "\r\n") == nullptr;
}

std::string FormatV(const char* format, va_list args) {
  char buffer[kLongestFormatted + 1];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  // vsnprintf returns the length the whole text would have had, so it is limited to what the
  // buffer holds: a 600-character result is stored as 511.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kLongestFormatted));
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

}  // namespace

DataExperiment::DataExperiment(const char* path) { valid_ = Load(path); }

// Replaces all entries. The first line is only compared with the header and never stored as an
// entry; for an empty text headerOk stays false.
void DataExperiment::ParseEntries(const std::string& text, bool requireHeader, bool* headerOk) {
  RemoveAll();
  bool first = true;
  *headerOk = false;
  ForEachLine(text, [&](std::string_view line) {
    if (first) {
      first = false;
      *headerOk = line == kHeader;
      // With a required header, a wrong first line stops the parse with no entries. Otherwise that
      // line is dropped and parsing goes on.
      return *headerOk || !requireHeader;
    }
    const std::size_t eq = line.find('=');
    // A line without "=" or starting with it is kept under the empty key.
    if (eq == std::string_view::npos) {
      entries_[std::string()] = std::string(line);
    } else {
      // Assignment makes the last of several lines with the same key win.
      entries_[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    return true;
  });
}

// The old entries go first, so they are lost even when the file cannot be read. status_ is
// refreshed only after a successful parse.
int DataExperiment::Load(const char* path) {
  RemoveAll();
  std::string text;
  if (!ReadText(path, &text)) return 0;
  bool headerOk = false;
  ParseEntries(text, true, &headerOk);
  if (!headerOk) {
    RemoveAll();
    return 0;
  }
  torvi::io::GetFileStatus(path, &status_);
  return 1;
}

std::string DataExperiment::Text(const char* lineEnd) const {
  std::string text = std::string(kHeader) + lineEnd;
  // Lines come out in the map's own order, which is neither sorted nor the order of insertion.
  for (const auto& [key, value] : entries_) text += key + "=" + value + lineEnd;
  return text;
}

int DataExperiment::Save(const char* path) const {
  if (!path) return 0;
  return torvi::io::WriteAllAtomic(path, Text("\r\n")) ? 1 : 0;
}

// Archives use a bare line feed where Save writes a carriage return too; ForEachLine accepts both.
void DataExperiment::Serialize(DataArchive& archive) {
  if (archive.IsStoring()) {
    const std::string text = Text("\n");
    archive.Write(text.data(), text.size());
    return;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = archive.Read(buffer, sizeof buffer);
    text.append(buffer, n);
    // A short read marks the end. A text of exactly 65536 bytes takes a second read, which returns
    // 0. The size limit stops a stream that goes on too long.
    if (n < sizeof buffer || static_cast<std::int64_t>(text.size()) > kLargestFile) break;
  }
  bool headerOk = false;
  ParseEntries(text, false, &headerOk);
}

int DataExperiment::IsExperimentFile(const char* path) {
  if (!path) return 0;
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return 0;
  const std::size_t length = std::strlen(kHeader);
  // Two bytes beyond the header leave room for "\r\n". A file holding just the header without a
  // line end is accepted too.
  std::string start(length + 2, '\0');
  start.resize(file->Read(start.data(), start.size()));
  const std::size_t feed = start.find('\n');
  if (feed == std::string::npos && start.size() == length + 2) return 0;  // a longer first line
  std::string line = start.substr(0, feed);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line == kHeader ? 1 : 0;
}

// The header is not checked here. True with *found false means that the file was read but has no
// such line.
bool DataExperiment::ReadSubject(const char* path, std::string* subject, bool* found,
                                 torvi::io::FileStatus* status) {
  *found = false;
  std::string text;
  if (!ReadText(path, &text)) return false;
  if (status) torvi::io::GetFileStatus(path, status);
  static constexpr char kKey[] = "SUBJECT=";
  ForEachLine(text, [&](std::string_view line) {
    // The first matching line is taken, while ParseEntries keeps the last. A line shorter than the
    // key simply fails the comparison.
    if (line.substr(0, sizeof kKey - 1) != kKey) return true;
    *subject = std::string(line.substr(sizeof kKey - 1, kLongestSubject));
    *found = true;
    return false;
  });
  return true;
}

// The pointer refers into the map, so it must not be kept past the removal of that entry.
const std::string* DataExperiment::Find(const char* key) const {
  if (!key) return nullptr;
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

int DataExperiment::SetString(const char* key, const char* value) {
  if (!Storable(key, value)) return 0;
  entries_[key] = value;
  return 1;
}

// "%f" keeps six decimals: 0.0000001 is stored as "0.000000" and reads back as 0.
int DataExperiment::SetFloat(const char* key, float value) {
  return SetString(key, Format("%f", static_cast<double>(value)).c_str());
}

int DataExperiment::SetInt(const char* key, int value) { return SetString(key, Format("%d", value).c_str()); }

int DataExperiment::SetFormatted(const char* key, const char* format, ...) {
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  return SetString(key, text.c_str());
}

// The result tells only that the key exists: text that is no number gives 0 and still answers 1. A
// null value pointer just tests for the key.
int DataExperiment::GetFloat(const char* key, float* value) const {
  const std::string* text = Find(key);
  if (!text) return 0;
  if (value) *value = static_cast<float>(std::atof(text->c_str()));
  return 1;
}

int DataExperiment::GetInt(const char* key, int* value) const {
  const std::string* text = Find(key);
  if (!text) return 0;
  if (value) {
    // Limited to the range of int, so "3000000000" gives 2147483647.
    const long v = std::strtol(text->c_str(), nullptr, 10);
    *value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
  }
  return 1;
}

int DataExperiment::GetString(const char* key, char* out, std::size_t outSize) const {
  const std::string* text = Find(key);
  if (!text) return 0;
  // Without a usable buffer the call only tests for the key. With outSize 4, "Smith" is copied as
  // "Smi".
  if (out && outSize > 0) {
    const std::size_t n = std::min(text->size(), outSize - 1);
    std::memcpy(out, text->data(), n);
    out[n] = '\0';
  }
  return 1;
}

void DataExperiment::AssertValid() const { ASSERT(valid_ == 0 || valid_ == 1); }

void DataExperiment::Dump() const {
  for (const auto& [key, value] : entries_) torvi::TraceFormat("%s=%s\n", key.c_str(), value.c_str());
}
