// The record map as the engine reads a recorder's view.
#include "FuzzSupport.h"
#include "RecordMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RealtimeSlots slots;
  std::uint32_t timeStamp = 0;
  RecordMap::Read(data, size, &slots, &timeStamp);
  for (int i = 0; i < RealtimeSlots::kCount; ++i) {
    if (slots.counts[i] < 0 || slots.counts[i] > RealtimeSlots::kCapacity) __builtin_trap();
  }
  return 0;
}
