// Sound playback of queued blocks of stereo frames, played back to back by a feeder thread. The
// owner polls the position: frames heard since open or reset, monotonic, never ahead of the
// clock, and the number of blocks heard whole. At most 50 blocks between resets.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioDevice.h"

namespace torvi::audio {

class WaveOutput {
 public:
  static constexpr int kMaxBlocks = 50;

  WaveOutput() = default;
  ~WaveOutput();
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;

  // Opens the device for stereo at `rate`, closing first when open.
  bool Open(const std::string& device, unsigned rate, std::string& error);
  bool IsOpen() const { return device_ != nullptr; }
  // Queues `count` frames: (first[i], second[i]), or (first[i], first[i]) without a second
  // channel, heard `loops` times over (the block is kept once). False when 50 blocks are queued
  // since the last reset, or the device is lost.
  bool Write(long count, const std::int16_t* first, const std::int16_t* second, std::string& error, int loops = 1);
  // Stops at once and forgets every block.
  void Reset();
  void Close();

  int BlockCount() const;
  // Blocks, from the first, whose every frame has been heard.
  int DoneBlocks() const;
  // Frames heard since open or reset.
  long Position() const;
  bool IsLost() const { return lost_.load(); }
  std::string DeviceError() const;

 private:
  void Feed();
  long HeardLocked() const;

  std::unique_ptr<PlaybackDevice> device_;
  unsigned rate_ = 22050;

  std::thread thread_;
  // Reset/Close against the feeder's use of the device.
  std::mutex deviceMutex_;
  // The queue and the counters, shared with the owner.
  mutable std::mutex stateMutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::vector<std::vector<std::int16_t>> blocks_;  // interleaved stereo
  std::vector<long> blockEnds_;                    // cumulative frame count at each block's end, loops included
  long written_ = 0;
  mutable long heard_ = 0;
  long delay_ = 0;
  std::uint32_t playStart_ = 0;
  std::uint64_t generation_ = 0;
  std::atomic<bool> lost_{false};
  std::string error_;
};

}  // namespace torvi::audio
