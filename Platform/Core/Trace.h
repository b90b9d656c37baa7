// The debug-output sink. The suite's trace texts ("DataSignal::ReadWSIGFile, N.E.M", "Error #...")
// are part of its behaviour, so tests capture them instead of reading a console.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvi {

// Writes one text to the debug output as it stands (callers add the line feed where the
// suite's text has one).
void TraceText(const std::string& text);
// printf-style form of TraceText.
void TraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default (stderr when TORVI_TRACE is set,
// otherwise nothing). Returns the previous sink.
using TraceSink = std::function<void(const std::string&)>;
TraceSink SetTraceSink(TraceSink sink);

// Collects every text traced while it lives (on any thread), on top of the current sink.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::vector<std::string> Texts() const;
  // True when some captured text contains the fragment.
  bool Contains(const std::string& fragment) const;
  void Clear();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace torvi
