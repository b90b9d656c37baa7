// An analysis program's reading of the record map, in a process of its own: it takes the map's
// mutex as the engine does, reads the map through the engine's reader and prints
// "read <blocks> <time stamp>", then "slot <n> <count> <first> <last>" for every filled slot.
// It ends with 1 when the map cannot be opened.
#include <cstdio>

#include "FileMapping.h"
#include "NamedMutex.h"
#include "RecordMap.h"

int main() {
  auto mutex = torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME");
  const bool acquired = mutex && mutex->Wait(5000) == torvi::sys::WaitResult::Acquired;
  auto map = torvi::sys::FileMapping::Open("KALIMORECORDMAP", false);
  if (!map) {
    std::printf("no map\n");
    return 1;
  }
  RealtimeSlots slots;
  std::uint32_t stamp = 0;
  const int blocks = RecordMap::Read(map->Data(), map->Size(), &slots, &stamp);
  if (acquired) mutex->Release();
  std::printf("read %d %u\n", blocks, stamp);
  for (int slot = 0; slot < RealtimeSlots::kCount; ++slot) {
    const int count = slots.counts[slot];
    if (count == 0) continue;
    std::printf("slot %d %d %d %d\n", slot + 1, count, slots.buffers[slot][0], slots.buffers[slot][count - 1]);
  }
  return 0;
}
