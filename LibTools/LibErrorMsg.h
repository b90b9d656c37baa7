// A system error code turned into its text, and the error and question boxes through which the
// editor's library reports. Created on the stack where an error is reported.
#pragma once

#include <string>

namespace chunkel {

class LibErrorMsg {
 public:
  // The calling thread's last error; shown at once when `show`, else only formatted.
  explicit LibErrorMsg(bool show);
  // The given code (0: the calling thread's last error), the same way.
  LibErrorMsg(unsigned code, bool show);

  // The given code, or the calling thread's last error when 0; then FormatText.
  void SetCode(unsigned code);
  // The system's text for the code, or "Error <code> occurred (no further info)".
  void FormatText();
  // The text between an optional prefix line and an optional suffix line, in a box of the given
  // style captioned with the program's name; the answer.
  int Show(const char* prefix, const char* suffix, unsigned boxType);

  // An error box with the caption and the formatted text (cut at 511 characters). Outside text
  // (a path, a file name) goes in as an argument, never as the format.
  static void Error(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A Yes/No question box, the same way; IDYES or IDNO.
  static int Question(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

  unsigned GetCode() const { return code_; }
  const std::string& GetText() const { return text_; }

 private:
  unsigned code_ = 0;
  std::string text_;
};

}  // namespace chunkel
