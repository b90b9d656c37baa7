/*
 * Counts each failed check in one process-wide atomic, then traces it and returns normally to the
 * caller.
 */
#include "DebugAssert.h"

#include <atomic>

#include "Trace.h"

namespace torvi {
namespace {
std::atomic<int> g_failures{0};
}

void ReportAssertionFailure(const char* expression, const char* file, int line) {
  ++g_failures;
  TraceFormat("Assertion failed: %s, file %s, line %d\n", expression, file, line);
}

int AssertionFailureCount() { return g_failures.load(); }

}  // namespace torvi
