// Debug checks of preconditions: a failed check names its file and line in the trace and the
// program goes on (a clinician's recording must not be lost to a crash on a bad argument).
#pragma once

namespace torvi {
void ReportAssertionFailure(const char* expression, const char* file, int line);
// Number of failed checks since the process started (tests assert on it).
int AssertionFailureCount();
}  // namespace torvi

#define ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::torvi::ReportAssertionFailure(#expr, __FILE__, __LINE__))
#define VERIFY(expr) ASSERT(expr)
