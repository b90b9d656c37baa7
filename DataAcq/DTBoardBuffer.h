// One demultiplexed buffer of the acquisition board: the raw interleaved samples of a completed
// driver buffer and, after Demultiplex, each signal in an area of its own with its peak or mean.
// The board recorder reads a buffer by the rows of its channel table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class DTBoardBuffer {
 public:
  // A driver buffer holds at most this many samples; longer ones are cut.
  static constexpr long kMaxSamples = 16384;
  static constexpr int kRowCount = 13;

  // Where each channel-list entry writes. The spare areas take the 32-entry list's odd entries,
  // which carry nothing anybody reads.
  enum Area : int {
    kSpeech1, kSpeech2, kIntensity, kF0, kOralAirflow, kNasalAirflow, kIntraOral, kSubGlottal,
    kAuxiliary, kExt1, kExt2, kExt3, kExt4, kFirstSpare, kAreaCount = kFirstSpare + 9
  };

  // An empty buffer (not used, not processed); index -1 is a buffer outside the pool.
  explicit DTBoardBuffer(int index = -1);
  DTBoardBuffer(int index, long n, const std::int16_t* samples);

  // Copies n raw samples (at most kMaxSamples), marks used, clears processed, builds the map.
  void Fill(long n, const std::int16_t* samples);
  // The channel map of the board's list size and the current EXT routing.
  void BuildChannelMap();
  // Converts the raw samples to two's complement, spreads them over the areas, then the
  // statistics.
  void Demultiplex();
  void CopyFrom(const DTBoardBuffer& other);

  void SetUsed(bool used);
  bool IsUsed() const { return used_; }
  bool IsDemultiplexed() const { return processed_; }
  int GetIndex() const { return index_; }
  long GetRawCount() const { return count_; }
  int GetListSize() const { return listSize_; }

  // A row of the channel table (0 speech 1, 1 speech 2, 2 auxiliary, 3 intensity, 4 F0, 5 to 8
  // oral airflow, nasal airflow, intra-oral, sub-glottal pressure, 9 to 12 EXT 1 to 4): its
  // samples and their count; null for a row out of range.
  const std::int16_t* GetRow(int row, long* count) const;
  // The row's statistic: the peak of rows 0 to 4 and 9 to 12, the mean of rows 5 to 8.
  std::int16_t GetRowStatistic(int row) const;
  // An area and its count, spare areas included.
  const std::int16_t* GetArea(int area, long* count) const;

 private:
  int index_;
  bool used_ = false;
  bool processed_ = false;
  long count_ = 0;
  int listSize_ = 16;
  std::vector<std::int16_t> raw_;
  // The areas lie one after another in one block, each as long as the entries that write it
  // leave it: together they hold exactly the raw count.
  std::vector<std::int16_t> areas_;
  std::array<long, kAreaCount> offset_{};
  std::array<long, kAreaCount> areaCount_{};
  std::array<std::int16_t, kAreaCount> statistic_{};
  std::array<int, 32> map_{};
};

// The largest absolute value of the samples; -32768 counts as 32767, so a negative clip shows.
std::int16_t DaqPeak(const std::int16_t* samples, long count);
// The mean of the samples, truncated toward zero (0 for none).
std::int16_t DaqMean(const std::int16_t* samples, long count);
