// The program's replacements of the global allocation functions (the ones every other form,
// nothrow included, ends in), counting blocks alive. Under AddressSanitizer the sanitizer's own
// allocation functions stay: the libraries would allocate with them and this program free with
// malloc's (a mismatch it reports), and its leak checker counts what is left anyway.
#include "LiveAllocations.h"

#if defined(__SANITIZE_ADDRESS__)

bool torvi::test::CountsAllocations() { return false; }
std::ptrdiff_t torvi::test::LiveAllocations() { return 0; }

#else

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::ptrdiff_t> g_live{0};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  g_live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  g_live.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

bool torvi::test::CountsAllocations() { return true; }
std::ptrdiff_t torvi::test::LiveAllocations() { return g_live.load(); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }

#endif
