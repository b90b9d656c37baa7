#include "LargeMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace torvi {
namespace {

// What the system maps for a request: whole large blocks.
std::size_t Mapped(std::size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t length = Mapped(bytes);
  // One block more than needed, so that the start can be moved to a block boundary: the system
  // only puts huge pages on aligned blocks.
  void* raw = ::mmap(nullptr, length + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  const std::size_t head = aligned - start;
  if (head > 0) ::munmap(raw, head);
  if (kLargeBlock - head > 0) ::munmap(reinterpret_cast<void*>(aligned + length), kLargeBlock - head);
  void* block = reinterpret_cast<void*>(aligned);
  // Advice only: without huge pages the block works the same, page by page.
  ::madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlock) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, Mapped(bytes));
}

void KeepFreedMemory() {
  // The heap grows, and is trimmed, 64 MB at a time: large enough for the working buffers of a
  // long recording's analysis, freed and taken again many times over. Buffers of up to 32 MB
  // come from it too, not from mappings of their own that each fault in afresh.
  constexpr std::size_t kPad = std::size_t{64} << 20;
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TOP_PAD, static_cast<int>(kPad));
  // The heap grown now, and advised to use huge pages: a buffer touched for the first time is
  // then faulted in a large block at a time rather than page by page.
  void* probe = ::malloc(kLargeBlock);
  if (probe == nullptr) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(probe) + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  const auto to = reinterpret_cast<std::uintptr_t>(::sbrk(0)) / kLargeBlock * kLargeBlock;
  if (to > from && to - from <= 2 * kPad) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  ::free(probe);
}

}  // namespace torvi
