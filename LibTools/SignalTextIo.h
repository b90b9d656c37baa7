// What the editor's text and raw files share: lines of text (LF or CR LF) taken from a buffer,
// the numeric-line test, numbers read and written in the C locale whatever the process locale,
// and a buffered output that lands on the disk only once it is complete.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FileIo.h"

namespace chunkel::text {

// The lines of a text, each without its line end; a last line without a line end counts.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // False at the end of the text.
  bool Next(std::string_view* line);
  bool AtEnd() const { return position_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// After trimming, every character is '-', a blank or a digit (also '.' and ',' when decimals
// are allowed); an empty line is numeric.
bool IsNumericLine(std::string_view line, bool allowDecimals);
std::string_view Trim(std::string_view text);
// The leading integer of the text, as the C library's conversion reads it (0 when none),
// held within 64 bits.
long long ParseInteger(std::string_view text);
// The leading decimal number, the first ',' taken as '.'; 0 when none or not finite.
double ParseDecimal(std::string_view text);
// "%f" and "%d" in the C locale.
void AppendFixed(std::string& out, double value);
void AppendInteger(std::string& out, long long value);
// Tabs, line ends and NULs become blanks, so a field stays within its line and its column.
std::string FieldText(std::string_view text);

// Writes a file beside its final path and moves it over the old one only once complete; each
// failure is reported once through the editor's error box.
class Output {
 public:
  // False (reported) when the file cannot be created.
  bool Create(const std::string& path);
  void Put(std::string_view bytes);
  // Writes what is buffered and commits; false (reported, the old file untouched) on failure.
  bool Finish();

 private:
  bool Flush();
  std::unique_ptr<torvi::io::AtomicFile> file_;
  std::string buffer_;
  bool failed_ = false;
};

// Reads the whole file; false (reported) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* contents);

}  // namespace chunkel::text
