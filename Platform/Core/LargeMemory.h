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

// For a process that does one job and ends, such as a print from the command line: memory freed
// during the job stays with the process instead of going back to the system, so that the next
// buffer is not faulted in and cleared again page by page (some 14 % of a voice report's
// time), and the heap, buffers of up to 32 MB included, is advised to use huge pages, so that
// what the job touches first is faulted in a large block at a time (another 15 %). A program
// that stays open keeps the heap's usual policy.
void KeepFreedMemory();

}  // namespace torvi
