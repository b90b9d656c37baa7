/*
 * Turns a system error code into text and reports it, or a printf-style message, in a user box and
 * the trace. The object's path runs from SetCode through FormatText to Show, while the static
 * Error and Question need no object and share FormatBounded. Error and Show also write a trace
 * line; Question does not.
 */
#include "LibErrorMsg.h"

#include <cstdarg>
#include <cstdio>

#include "LastError.h"
#include "ProgramName.h"
#include "Trace.h"
#include "UserMessage.h"

namespace chunkel {
namespace {

// The boxes' texts hold at most this many characters; longer ones are cut.
constexpr int kMaxMessage = 511;

std::string FormatBounded(const char* format, va_list args) {
  char text[kMaxMessage + 1];
  // A null format or a failed conversion gives an empty text, so the box still appears with its
  // caption.
  if (!format || std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
  return text;
}

}  // namespace

LibErrorMsg::LibErrorMsg(bool show) : LibErrorMsg(0u, show) {}

LibErrorMsg::LibErrorMsg(unsigned code, bool show) {
  SetCode(code);
  if (show) Show(nullptr, nullptr, torvi::MB_OK);
}

void LibErrorMsg::SetCode(unsigned code) {
  // The last error is taken before FormatText runs, because the calls made there could replace it.
  code_ = code != 0 ? code : torvi::GetLastError();
  FormatText();
}

void LibErrorMsg::FormatText() {
  text_ = torvi::SystemErrorText(code_);
  if (text_.empty()) {
    char fallback[64];
    // The code is printed signed, so 0x80004005 appears as -2147467259.
    std::snprintf(fallback, sizeof fallback, "Error %i occurred (no further info)", static_cast<int>(code_));
    text_ = fallback;
  }
}

int LibErrorMsg::Show(const char* prefix, const char* suffix, unsigned boxType) {
  std::string message;
  if (prefix) message = std::string(prefix) + "\n";
  // Rebuilds text_ from code_, so it has to come before the append.
  FormatText();
  message += text_;
  if (suffix) message += "\n" + std::string(suffix);
  torvi::TraceFormat(" >>>>>>>>>>>>>>>>> %s\n", message.c_str());
  return torvi::ShowUserMessage(message, torvi::ProgramName(), boxType);
}

void LibErrorMsg::Error(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatBounded(format, args);
  va_end(args);
  torvi::ShowUserMessage(text, caption ? caption : "", torvi::MB_OK | torvi::MB_ICONHAND | torvi::MB_SETFOREGROUND);
  torvi::TraceFormat(" >>>>>>>>>>>>>>>>> %s\n", text.c_str());
}

int LibErrorMsg::Question(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatBounded(format, args);
  va_end(args);
  return torvi::ShowUserMessage(text, caption ? caption : "",
                                torvi::MB_YESNO | torvi::MB_ICONQUESTION | torvi::MB_SETFOREGROUND);
}

}  // namespace chunkel
