// The number of blocks this test program has allocated with `new` and not yet deleted: a test
// that frees what it made sees the same number before and after, with or without a leak checker.
#pragma once

#include <cstddef>

namespace torvi::test {

// False under AddressSanitizer, whose leak checker takes the count's place.
bool CountsAllocations();
std::ptrdiff_t LiveAllocations();

}  // namespace torvi::test
