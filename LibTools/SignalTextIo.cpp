/*
 * Turns text into lines and numbers and back, and moves whole files to and from memory. Lines and
 * Trim hand out views into the caller's buffer, which must outlive them. An Output goes through
 * Create, any number of Put calls, then Finish: bytes gather in buffer_, Flush passes them to the
 * atomic file and Commit completes it. The first error sets failed_, which stops all later
 * writing, so a caller may check the result of Finish alone.
 */
#include "SignalTextIo.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "DataSignalBase.h"
#include "LastError.h"

namespace chunkel::text {
namespace {

constexpr std::size_t kOutputBlock = 1 << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipLeadingBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

// For "a\r\nb" the first call finds the '\n' at 2, drops the '\r' and moves to 3; the second gives
// "b" and stops at the size, 4. Text that ends in '\n' yields no extra empty line.
bool Lines::Next(std::string_view* line) {
  if (position_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', position_);
  const std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
  if (end == std::string_view::npos) end = text_.size();
  std::string_view found = text_.substr(position_, end - position_);
  if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
  *line = found;
  position_ = next;
  return true;
}

std::string_view Trim(std::string_view text) {
  text = SkipLeadingBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Tabs pass only at the ends, where Trim removes them: "12 -5" is numeric, "12\t5" is not.
bool IsNumericLine(std::string_view line, bool allowDecimals) {
  for (char c : Trim(line)) {
    if (IsDigit(c) || c == '-' || c == ' ') continue;
    if (allowDecimals && (c == '.' || c == ',')) continue;
    return false;
  }
  return true;
}

long long ParseInteger(std::string_view text) {
  text = SkipLeadingBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Digits beyond 64 bits hold at the limit, as the C library's strtoll does.
  unsigned long long value = 0;
  constexpr unsigned long long kLimit = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  for (char c : text) {
    if (!IsDigit(c)) break;
    // Tested before multiplying, so the product cannot wrap around; once at the limit, further
    // digits leave it there.
    value = value > (kLimit - 9) / 10 ? kLimit : value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > kLimit) value = kLimit;
  return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

double ParseDecimal(std::string_view text) {
  std::string number(SkipLeadingBlanks(text));
  const std::size_t comma = number.find(',');
  // Only the first comma changes, so "1,234.5" becomes "1.234.5" and reads as 1.234.
  if (comma != std::string::npos) number[comma] = '.';
  std::size_t start = 0;
  // from_chars refuses a leading '+', so it is stepped over here.
  if (!number.empty() && number[0] == '+') start = 1;
  // Only digits, one point and a sign make the number: no "inf", "nan" or hexadecimal.
  const bool digitFirst = start < number.size() && (IsDigit(number[start]) || number[start] == '.' || number[start] == '-');
  if (!digitFirst) return 0.0;
  double value = 0.0;
  // The fixed format knows no exponent: "1e5" reads as 1.
  const auto result = std::from_chars(number.data() + start, number.data() + number.size(), value,
                                      std::chars_format::fixed);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

void AppendFixed(std::string& out, double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (result.ec == std::errc()) out.append(text, result.ptr);
}

void AppendInteger(std::string& out, long long value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

std::string FieldText(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return field;
}

bool Output::Create(const std::string& path) {
  file_ = torvi::io::AtomicFile::Create(path);
  failed_ = !file_;
  if (failed_) DataSignalBase::ReportError(0);
  buffer_.clear();
  return !failed_;
}

// After a failure the bytes are dropped silently, since the error has already been reported.
void Output::Put(std::string_view bytes) {
  if (failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kOutputBlock) Flush();
}

bool Output::Flush() {
  if (failed_ || !file_) return false;
  if (!buffer_.empty() && !file_->Stream().WriteAll(buffer_.data(), buffer_.size())) {
    // Set before anything else can run, so no later Put or Finish writes to the abandoned file or
    // reports again.
    failed_ = true;
    DataSignalBase::ReportError(0);
    file_->Abandon();
    return false;
  }
  buffer_.clear();
  return true;
}

bool Output::Finish() {
  if (!Flush()) return false;
  if (!file_->Commit()) {
    failed_ = true;
    DataSignalBase::ReportError(0);
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* contents) {
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) {
    DataSignalBase::ReportError(0);
    return false;
  }
  const std::int64_t size = file->Size();
  if (size < 0) {
    DataSignalBase::ReportError(0);
    return false;
  }
  try {
    // The string is resized before the read, so its contents count only when the result is true.
    contents->resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    DataSignalBase::ReportError(torvi::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // An empty file skips the read and leaves an empty string, which is a success.
  if (size > 0 && !file->ReadExact(contents->data(), contents->size())) {
    DataSignalBase::ReportError(0);
    return false;
  }
  return true;
}

}  // namespace chunkel::text
