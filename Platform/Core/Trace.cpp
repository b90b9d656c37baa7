/*
 * Routes each trace text to one replaceable process-wide sink, or to the default output when none
 * is installed. A mutex guards the sink variable but is not held while a sink runs. A capture
 * installs itself as the sink, stores each text under its own mutex and passes it on to the sink
 * it replaced. Nested captures must therefore end in reverse order, since each one puts back the
 * sink it found.
 */
#include "Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace torvi {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

// Built on first use, so tracing also works while other files' static objects are being
// constructed.
TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}

void DefaultSink(const std::string& text) {
  // The environment is looked up once, at the first text that arrives here; later changes have no
  // effect.
  static const bool enabled = std::getenv("TORVI_TRACE") != nullptr;
  if (enabled) std::fputs(text.c_str(), stderr);
}

}  // namespace

void TraceText(const std::string& text) {
  TraceSink sink;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // Copied so that the call happens unlocked: a sink may itself trace or replace the sink
    // without deadlock.
    sink = Sink();
  }
  if (sink) {
    sink(text);
  } else {
    DefaultSink(text);
  }
}

void TraceFormat(const char* format, ...) {
  // Longer results are cut to 1023 characters plus the terminating zero.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  TraceText(buffer);
}

TraceSink SetTraceSink(TraceSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  TraceSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

struct TraceCapture::Impl {
  mutable std::mutex mutex;
  std::vector<std::string> texts;
  TraceSink previous;
};

TraceCapture::TraceCapture() : impl_(new Impl) {
  Impl* impl = impl_;
  impl->previous = SetTraceSink([impl](const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      impl->texts.push_back(text);
    }
    // With no earlier sink the text stops here and does not reach the default output.
    if (impl->previous) impl->previous(text);
  });
}

TraceCapture::~TraceCapture() {
  SetTraceSink(std::move(impl_->previous));
  delete impl_;
}

std::vector<std::string> TraceCapture::Texts() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->texts;
}

bool TraceCapture::Contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::any_of(impl_->texts.begin(), impl_->texts.end(),
                     [&](const std::string& t) { return t.find(fragment) != std::string::npos; });
}

void TraceCapture::Clear() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->texts.clear();
}

}  // namespace torvi
