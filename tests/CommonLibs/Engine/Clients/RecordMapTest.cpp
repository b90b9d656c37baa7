#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RecordMap.h"
#include "Trace.h"

namespace {

// A map content built byte by byte, as a recorder lays it out.
struct MapBytes {
  std::vector<unsigned char> bytes;
  explicit MapBytes(std::uint32_t stamp) { U32(stamp); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void Block(const char (&code)[5], std::uint32_t count, std::uint32_t present, short base) {
    U32(FourCC(code));
    U32(count);
    for (std::uint32_t i = 0; i < present; ++i) {
      const auto v = static_cast<std::uint16_t>(base + static_cast<short>(i % 1000));
      bytes.push_back(static_cast<unsigned char>(v));
      bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
  }
};

TEST(RecordMap, SlotsOfTheChannels) {
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("wave")), 1);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("naf ")), 2);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("iop ")), 3);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("sgp ")), 4);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("wav2")), 5);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(FourCC("oaf ")), 0);
  EXPECT_EQ(RecordMap::GetRealtimeSlot(0), 0);
}

TEST(RecordMap, TwoBlocksGoToSlotsOneAndFive) {
  MapBytes map(4242);
  map.Block("wave", 1000, 1000, 100);
  map.Block("wav2", 1000, 1000, -500);
  map.U32(0);
  map.bytes.resize(RecordMap::kSize, 0xEE);  // whatever an older write left after the end code
  RealtimeSlots slots;
  slots.counts[2] = 77;  // stale count of an earlier read
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(map.bytes.data(), map.bytes.size(), &slots, &stamp), 2);
  EXPECT_EQ(stamp, 4242u);
  EXPECT_EQ(slots.counts[0], 1000);
  EXPECT_EQ(slots.counts[4], 1000);
  EXPECT_EQ(slots.counts[1] + slots.counts[2] + slots.counts[3], 0);
  EXPECT_EQ(slots.buffers[0][0], 100);
  EXPECT_EQ(slots.buffers[0][999], 100 + 999);
  EXPECT_EQ(slots.buffers[4][0], -500);
  EXPECT_EQ(slots.buffers[4][999], -500 + 999);
}

TEST(RecordMap, BlocksWithoutSlotAreSteppedOver) {
  // A recording with intensity and F0 channels: a block-mode client still gets every block it
  // has a slot for, before and after them.
  MapBytes map(1);
  map.Block("wave", 10, 10, 5);
  map.Block("int ", 300, 300, 9);
  map.Block("f0  ", 40, 40, 11);
  map.Block("wav2", 12, 12, -3);
  map.U32(0);
  map.Block("naf ", 5, 5, 1);  // after the end code: never read
  RealtimeSlots slots;
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(map.bytes.data(), map.bytes.size(), &slots, &stamp), 2);
  EXPECT_EQ(slots.counts[0], 10);
  EXPECT_EQ(slots.buffers[0][0], 5);
  EXPECT_EQ(slots.counts[4], 12);
  EXPECT_EQ(slots.buffers[4][11], -3 + 11);
  EXPECT_EQ(slots.counts[1], 0);

  // A skipped block whose samples run past the view ends the walk without reading beyond it.
  MapBytes cut(1);
  cut.Block("int ", 0xFFFFFFF0u, 4, 0);
  EXPECT_EQ(RecordMap::Read(cut.bytes.data(), cut.bytes.size(), &slots, &stamp), 0);
}

TEST(RecordMap, ALongBlockIsCutButSkippedWhole) {
  MapBytes map(1);
  map.Block("wave", 40000, 40000, 0);
  map.Block("naf ", 3, 3, 7);
  map.U32(0);
  torvi::TraceCapture trace;
  RealtimeSlots slots;
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(map.bytes.data(), map.bytes.size(), &slots, &stamp), 2);
  EXPECT_EQ(slots.counts[0], RealtimeSlots::kCapacity);
  EXPECT_EQ(slots.counts[1], 3);
  EXPECT_EQ(slots.buffers[1][0], 7);
  EXPECT_TRUE(trace.Contains("Sample overflow"));
}

TEST(RecordMap, TheWalkStaysInsideTheView) {
  struct Case {
    const char* what;
    std::size_t cut;  // bytes of the view kept
    int blocks, waveCount, wav2Count;
  };
  // wave (100 samples) at offset 4, its samples from 12 to 212; wav2 header at 212, samples from 220.
  const Case cases[] = {
      {"samples of the second block run past the end", 220 + 2 * 40 + 1, 2, 100, 40},
      {"second header cut", 212 + 6, 1, 100, 0},
      {"first block's samples cut", 12 + 2 * 30, 1, 30, 0},
      {"only the time stamp", 4, 0, 0, 0},
      {"not even a time stamp", 3, 0, 0, 0},
  };
  MapBytes map(9);
  map.Block("wave", 100, 100, 1);
  map.Block("wav2", 100, 100, 2);
  map.U32(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> view(map.bytes.begin(), map.bytes.begin() + static_cast<long>(c.cut));
    RealtimeSlots slots;
    std::uint32_t stamp = 0;
    EXPECT_EQ(RecordMap::Read(view.data(), view.size(), &slots, &stamp), c.blocks);
    EXPECT_EQ(slots.counts[0], c.waveCount);
    EXPECT_EQ(slots.counts[4], c.wav2Count);
  }
  // A count that claims more than the whole view.
  MapBytes huge(9);
  huge.Block("wave", 0xFFFFFFFFu, 8, 3);
  RealtimeSlots slots;
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(huge.bytes.data(), huge.bytes.size(), &slots, &stamp), 1);
  EXPECT_EQ(slots.counts[0], 8);
}

TEST(RecordMap, WriterAndReaderAgree) {
  std::vector<unsigned char> view(RecordMap::kSize, 0xAB);
  RecordMapWriter writer(view.data(), view.size());
  ASSERT_TRUE(writer.Begin(77));
  std::vector<short> wave(1500), iop(20);
  for (int i = 0; i < 1500; ++i) wave[i] = static_cast<short>(i - 700);
  for (int i = 0; i < 20; ++i) iop[i] = static_cast<short>(-i);
  ASSERT_TRUE(writer.AddBlock(FourCC("wave"), wave.data(), 1500));
  ASSERT_TRUE(writer.AddBlock(FourCC("iop "), iop.data(), 20));
  writer.Finish();
  RealtimeSlots slots;
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(view.data(), view.size(), &slots, &stamp), 2);
  EXPECT_EQ(stamp, 77u);
  ASSERT_EQ(slots.counts[0], 1500);
  ASSERT_EQ(slots.counts[2], 20);
  EXPECT_TRUE(std::equal(wave.begin(), wave.end(), slots.buffers[0].begin()));
  EXPECT_TRUE(std::equal(iop.begin(), iop.end(), slots.buffers[2].begin()));

  // A block that would not fit with its end code is refused and the content stays well formed.
  std::vector<unsigned char> small(4 + 8 + 2 * 10 + 4);
  RecordMapWriter tight(small.data(), small.size());
  ASSERT_TRUE(tight.Begin(1));
  EXPECT_FALSE(tight.AddBlock(FourCC("wave"), wave.data(), 11));
  EXPECT_TRUE(tight.AddBlock(FourCC("wave"), wave.data(), 10));
  EXPECT_FALSE(tight.AddBlock(FourCC("wav2"), wave.data(), 0));
  EXPECT_EQ(RecordMap::Read(small.data(), small.size(), &slots, &stamp), 1);
  EXPECT_EQ(slots.counts[0], 10);
}

}  // namespace
