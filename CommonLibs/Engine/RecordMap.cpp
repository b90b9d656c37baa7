/*
 * Reads and writes a time stamp followed by a chain of sample blocks. The reader copies each block
 * with a known code into its slot and checks every count against the bytes left. The writer needs
 * Begin first; each AddBlock then overwrites the previous end code and puts a new one after its
 * samples, so the chain is closed between calls.
 */
#include "RecordMap.h"

#include <algorithm>
#include <cstring>

#include "LittleEndian.h"
#include "Trace.h"

RealtimeSlots::RealtimeSlots() {
  for (auto& buffer : buffers) buffer.assign(kCapacity, 0);
}

// Old samples stay in the buffers; only the counts tell how many are valid.
void RealtimeSlots::Clear() {
  for (int& count : counts) count = 0;
}

// Slots count from 1 so that 0 can mean none; array indexes are therefore slot - 1.
int RecordMap::GetRealtimeSlot(FOURCC code) {
  if (code == FourCC("wave")) return 1;
  if (code == FourCC("naf ")) return 2;
  if (code == FourCC("iop ")) return 3;
  if (code == FourCC("sgp ")) return 4;
  if (code == FourCC("wav2")) return 5;
  return 0;
}

int RecordMap::Read(const unsigned char* view, std::size_t size, RealtimeSlots* slots, std::uint32_t* timeStamp) {
  if (slots) slots->Clear();
  if (!view || !slots || size < 4) return 0;
  if (timeStamp) *timeStamp = torvi::le::GetU32(view);
  int blocks = 0;
  std::size_t offset = 4;
  // offset never passes size, so this unsigned subtraction cannot wrap.
  while (size - offset >= 8) {
    const std::uint32_t code = torvi::le::GetU32(view + offset);
    if (code == 0) break;
    const std::uint32_t count = torvi::le::GetU32(view + offset + 4);
    offset += 8;
    const std::size_t inside = (size - offset) / 2;
    const int slot = GetRealtimeSlot(code);
    if (slot == 0) {
      // A channel this program has no slot for ("int ", "f0  " ...): its samples are stepped over.
      if (count > inside) break;
      offset += static_cast<std::size_t>(count) * 2;
      continue;
    }
    std::size_t copied = count;
    if (copied > static_cast<std::size_t>(RealtimeSlots::kCapacity)) {
      torvi::TraceText("Sample overflow\n");
      copied = RealtimeSlots::kCapacity;
    }
    const bool crosses = count > inside;
    copied = std::min(copied, inside);
    std::memcpy(slots->buffers[slot - 1].data(), view + offset, copied * 2);
    // A second block with the same code replaces the first in the slot, though both are counted in
    // `blocks`.
    slots->counts[slot - 1] = static_cast<int>(copied);
    ++blocks;
    if (crosses) break;
    // Steps by the full count: a block of 40000 samples fills the slot with 32768, but the walk
    // moves 80000 bytes.
    offset += static_cast<std::size_t>(count) * 2;
  }
  return blocks;
}

bool RecordMapWriter::Begin(std::uint32_t timeStamp) {
  offset_ = 0;
  if (!view_ || size_ < 8) return false;
  torvi::le::PutU32(view_, timeStamp);
  offset_ = 4;
  torvi::le::PutU32(view_ + offset_, 0);
  return true;
}

bool RecordMapWriter::AddBlock(FOURCC code, const short* samples, std::uint32_t count) {
  if (offset_ < 4) return false;
  const std::size_t room = size_ - offset_;
  // 12 is the 8-byte block header plus the 4-byte end code: a room of 20 takes at most 4 samples.
  // Dividing the room avoids an overflow from doubling the count.
  if (room < 12 || (room - 12) / 2 < count) return false;
  torvi::le::PutU32(view_ + offset_, code);
  torvi::le::PutU32(view_ + offset_ + 4, count);
  if (count > 0) std::memcpy(view_ + offset_ + 8, samples, static_cast<std::size_t>(count) * 2);
  offset_ += 8 + static_cast<std::size_t>(count) * 2;
  torvi::le::PutU32(view_ + offset_, 0);
  return true;
}

void RecordMapWriter::Finish() {
  if (offset_ >= 4 && size_ - offset_ >= 4) torvi::le::PutU32(view_ + offset_, 0);
}
