/*
 * Splits one driver buffer of interleaved samples into a separate run for each signal and gives
 * each measured signal a peak or a mean. Fill copies the raw samples and works out, from the list
 * size and EXT routing DTBoard holds at that moment, which area each list entry feeds and where
 * each area starts. Demultiplex then needs that map to spread the samples, so it must follow Fill.
 * Callers read by table row, which is translated to an area.
 */
#include "DTBoardBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DTBoard.h"

namespace {

// The area of each entry of a 16-entry list; the speech 2 entries carry EXT 1 to 4 when the
// front end routes them.
constexpr int kMap16[16] = {
    DTBoardBuffer::kSpeech1, DTBoardBuffer::kIntensity,   DTBoardBuffer::kSpeech2,   DTBoardBuffer::kOralAirflow,
    DTBoardBuffer::kSpeech1, DTBoardBuffer::kF0,          DTBoardBuffer::kSpeech2,   DTBoardBuffer::kNasalAirflow,
    DTBoardBuffer::kSpeech1, DTBoardBuffer::kIntensity,   DTBoardBuffer::kSpeech2,   DTBoardBuffer::kIntraOral,
    DTBoardBuffer::kSpeech1, DTBoardBuffer::kAuxiliary,   DTBoardBuffer::kSpeech2,   DTBoardBuffer::kSubGlottal};
constexpr int kExtEntries[4] = {2, 6, 10, 14};

// The position in kExtEntries gives the EXT number: with routing on, entry 6 is at position 1 and
// yields kExt2, with routing off it yields kSpeech2. The entry must lie in 0 to 15, since kMap16
// is indexed unchecked.
int Entry16(int entry, bool ext) {
  if (ext) {
    for (int k = 0; k < 4; ++k) {
      if (kExtEntries[k] == entry) return DTBoardBuffer::kExt1 + k;
    }
  }
  return kMap16[entry];
}

// Rows of the channel table to areas.
constexpr int kRowArea[DTBoardBuffer::kRowCount] = {
    DTBoardBuffer::kSpeech1,     DTBoardBuffer::kSpeech2,      DTBoardBuffer::kAuxiliary,
    DTBoardBuffer::kIntensity,   DTBoardBuffer::kF0,           DTBoardBuffer::kOralAirflow,
    DTBoardBuffer::kNasalAirflow, DTBoardBuffer::kIntraOral,   DTBoardBuffer::kSubGlottal,
    DTBoardBuffer::kExt1,        DTBoardBuffer::kExt2,         DTBoardBuffer::kExt3,
    DTBoardBuffer::kExt4};

}  // namespace

// Each sample is widened to int first because the absolute value of -32768 does not fit in 16
// bits. No samples give 0.
std::int16_t DaqPeak(const std::int16_t* samples, long count) {
  int peak = 0;
  for (long i = 0; i < count; ++i) peak = std::max(peak, std::min(32767, std::abs(static_cast<int>(samples[i]))));
  return static_cast<std::int16_t>(peak);
}

std::int16_t DaqMean(const std::int16_t* samples, long count) {
  if (count <= 0) return 0;
  double sum = 0.0;
  for (long i = 0; i < count; ++i) sum += samples[i];
  return static_cast<std::int16_t>(sum / static_cast<double>(count));
}

DTBoardBuffer::DTBoardBuffer(int index) : index_(index), raw_(kMaxSamples), areas_(kMaxSamples) {}

DTBoardBuffer::DTBoardBuffer(int index, long n, const std::int16_t* samples) : DTBoardBuffer(index) {
  Fill(n, samples);
}

// A null pointer still leaves the buffer marked used, with a count of 0 and every area empty.
void DTBoardBuffer::Fill(long n, const std::int16_t* samples) {
  count_ = samples != nullptr ? std::clamp(n, 0L, kMaxSamples) : 0;
  if (count_ > 0) std::memcpy(raw_.data(), samples, static_cast<std::size_t>(count_) * sizeof(std::int16_t));
  SetUsed(true);
  BuildChannelMap();
}

void DTBoardBuffer::BuildChannelMap() {
  listSize_ = DTBoard::GetChannelListSize();
  const bool ext = DTBoard::GetExtRouting() != 0;
  for (int entry = 0; entry < listSize_; ++entry) {
    if (listSize_ == 16) {
      map_[entry] = Entry16(entry, ext);
    } else if (entry % 2 == 0) {
      // The even entries of a 32-entry list repeat the 16-entry layout: entry 12 is looked up as
      // entry 6.
      map_[entry] = Entry16(entry / 2, ext);
    } else if (entry % 4 == 1) {
      map_[entry] = kFirstSpare;
    } else {
      // Entries 3, 7, up to 31 each get a spare area of their own: 31 gives kFirstSpare + 8, the
      // last area there is.
      map_[entry] = kFirstSpare + 1 + (entry - 3) / 4;
    }
  }
  areaCount_.fill(0);
  // Counting sample by sample keeps the areas exact when a buffer ends partway through the list:
  // 20 samples on a 16-entry list give speech 1 five samples, from positions 0, 4, 8, 12 and 16.
  for (long i = 0; i < count_; ++i) ++areaCount_[map_[i % listSize_]];
  long offset = 0;
  for (int area = 0; area < kAreaCount; ++area) {
    offset_[area] = offset;
    offset += areaCount_[area];
  }
}

// Meant to run once per Fill: the conversion below changes raw_ in place, and a second pass would
// turn the samples back on board types 2 and up.
void DTBoardBuffer::Demultiplex() {
  processed_ = true;
  if (DTBoard::GetBoardType() >= 2) {
    // Offset binary to two's complement: 0x8000 becomes 0, 0 becomes -32768 and 0xFFFF becomes
    // 32767.
    for (long i = 0; i < count_; ++i) raw_[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw_[i]) - 0x8000u);
  }
  // A copy serves as the write positions, so offset_ still marks the start of each area
  // afterwards.
  std::array<long, kAreaCount> write = offset_;
  for (long i = 0; i < count_; ++i) areas_[write[map_[i % listSize_]]++] = raw_[i];
  statistic_.fill(0);
  for (int area : {kSpeech1, kSpeech2, kIntensity, kF0, kAuxiliary, kExt1, kExt2, kExt3, kExt4}) {
    statistic_[area] = DaqPeak(areas_.data() + offset_[area], areaCount_[area]);
  }
  for (int area : {kOralAirflow, kNasalAirflow, kIntraOral, kSubGlottal}) {
    statistic_[area] = DaqMean(areas_.data() + offset_[area], areaCount_[area]);
  }
}

// The index stays this buffer's own. Only count_ samples are copied, and they fit because every
// buffer is allocated for kMaxSamples.
void DTBoardBuffer::CopyFrom(const DTBoardBuffer& other) {
  used_ = other.used_;
  processed_ = other.processed_;
  count_ = other.count_;
  listSize_ = other.listSize_;
  std::copy_n(other.raw_.begin(), count_, raw_.begin());
  std::copy_n(other.areas_.begin(), count_, areas_.begin());
  offset_ = other.offset_;
  areaCount_ = other.areaCount_;
  statistic_ = other.statistic_;
  map_ = other.map_;
}

void DTBoardBuffer::SetUsed(bool used) {
  used_ = used;
  // Cleared whichever way the flag goes, so a reused buffer is not taken as demultiplexed on the
  // strength of its former contents.
  processed_ = false;
}

const std::int16_t* DTBoardBuffer::GetArea(int area, long* count) const {
  if (area < 0 || area >= kAreaCount) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = areaCount_[area];
  // An empty area still gives a non-null pointer, so the count decides whether there is anything
  // to read. The pointer looks into this buffer, and the next Demultiplex overwrites what it
  // shows.
  return areas_.data() + offset_[area];
}

const std::int16_t* DTBoardBuffer::GetRow(int row, long* count) const {
  if (row < 0 || row >= kRowCount) {
    if (count) *count = 0;
    return nullptr;
  }
  return GetArea(kRowArea[row], count);
}

std::int16_t DTBoardBuffer::GetRowStatistic(int row) const {
  return row >= 0 && row < kRowCount ? statistic_[kRowArea[row]] : 0;
}
