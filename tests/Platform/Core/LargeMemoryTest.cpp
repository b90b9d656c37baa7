// Large blocks and the heap policy of a one-job process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "LargeMemory.h"

namespace {

// Fills bytes with a pattern of its own and reads it back.
bool HoldsWhatIsWritten(unsigned char* bytes, std::size_t count, unsigned seed) {
  for (std::size_t k = 0; k < count; k += 4093) bytes[k] = static_cast<unsigned char>(k * seed);
  bytes[count - 1] = 0x5A;
  for (std::size_t k = 0; k < count; k += 4093)
    if (bytes[k] != static_cast<unsigned char>(k * seed)) return false;
  return bytes[count - 1] == 0x5A;
}

}  // namespace

TEST(LargeMemory, BlocksBelowAndAboveTheLargeSizeHoldTheirBytesAndLargeOnesStartOnABlock) {
  for (const std::size_t bytes : {std::size_t{100}, torvi::kLargeBlock - 1, torvi::kLargeBlock,
                                  torvi::kLargeBlock + 1, 5 * torvi::kLargeBlock / 2}) {
    auto* block = static_cast<unsigned char*>(torvi::AllocateLarge(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    if (bytes >= torvi::kLargeBlock) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % torvi::kLargeBlock, 0u) << bytes;
    }
    EXPECT_TRUE(HoldsWhatIsWritten(block, bytes, 7)) << bytes;
    torvi::FreeLarge(block, bytes);
  }
  torvi::FreeLarge(nullptr, torvi::kLargeBlock);
}

// After the policy is set (twice, as nothing forbids), buffers from a kilobyte to past the size
// the heap serves itself are served, kept apart and given back, again and again.
TEST(LargeMemory, TheHeapOfAOneJobProcessServesSmallAndLargeBuffersAlike) {
  torvi::KeepFreedMemory();
  torvi::KeepFreedMemory();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::vector<unsigned char>> buffers;
    for (const std::size_t bytes : {std::size_t{1} << 10, std::size_t{1} << 20, std::size_t{10} << 20,
                                    std::size_t{40} << 20, std::size_t{3} << 20})
      buffers.emplace_back(bytes);
    unsigned seed = 3;
    for (auto& b : buffers) EXPECT_TRUE(HoldsWhatIsWritten(b.data(), b.size(), seed++)) << b.size();
    // Each still holds its own pattern once all are written: none overlaps another.
    seed = 3;
    for (auto& b : buffers) {
      for (std::size_t k = 0; k < b.size(); k += 4093) EXPECT_EQ(b[k], static_cast<unsigned char>(k * seed)) << b.size();
      ++seed;
    }
  }
}
