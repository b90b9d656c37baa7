// The record map: the block layout of the shared mapping "KALIMORECORDMAP" through which a
// recorder in block mode hands its latest samples to an analysis program. Little-endian, from
// offset 0: the writer's millisecond clock (u32), then blocks of {u32 channel code, u32 sample
// count n, n signed 16-bit samples}, ended by a zero code. Every write replaces the whole content.
//
// One reader (the engine) and one writer (the recorders) of that layout live here, so both sides
// agree byte for byte. Both are bounded by the size of the view they are given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WinTypes.h"

// The five real-time slots a program can receive blocks into, each with its last copied count.
struct RealtimeSlots {
  static constexpr int kCount = 5;
  static constexpr int kCapacity = 32768;
  std::vector<short> buffers[kCount];
  int counts[kCount] = {};
  RealtimeSlots();
  void Clear();
};

class RecordMap {
 public:
  static constexpr std::size_t kSize = 0x40000;

  // "wave" 1, "naf " 2, "iop " 3, "sgp " 4, "wav2" 5; any other code 0 (no slot).
  static int GetRealtimeSlot(FOURCC code);

  // Copies the blocks of the view into the slots (after clearing their counts) and answers the
  // time stamp in *timeStamp. Blocks of codes without a slot are stepped over; the walk ends at
  // the end code 0, and where a block header or its samples would cross the end of the view: only
  // what lies inside is copied. A block above the slot capacity is cut to it (traced "Sample overflow") and the
  // walk still skips all its samples. Answers the number of blocks copied.
  static int Read(const unsigned char* view, std::size_t size, RealtimeSlots* slots, std::uint32_t* timeStamp);
};

// Writes one content of the map: Begin, a block per channel, Finish.
class RecordMapWriter {
 public:
  RecordMapWriter(unsigned char* view, std::size_t size) : view_(view), size_(size) {}
  // The time stamp; false when the view cannot hold it and an end code.
  bool Begin(std::uint32_t timeStamp);
  // False (nothing written) when the block and the end code would not fit.
  bool AddBlock(FOURCC code, const short* samples, std::uint32_t count);
  // Writes the end code.
  void Finish();

 private:
  unsigned char* view_;
  std::size_t size_;
  std::size_t offset_ = 0;
};
