// Memory for large arrays, such as the samples of a long recording. Blocks of kLargeBlock bytes
// and more come straight from the system, aligned for and advised to use huge pages where it
// offers them: a recording filled once is then not faulted in page by page, which costs far more
// than the copy itself on some machines. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>

namespace torvi {

constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// Throws std::bad_alloc when the memory cannot be had, as operator new does.
void* AllocateLarge(std::size_t bytes);
// `bytes` as given to AllocateLarge.
void FreeLarge(void* block, std::size_t bytes) noexcept;

}  // namespace torvi
