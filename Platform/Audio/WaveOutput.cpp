/*
 * Plays queued blocks through a feeder thread while the owner polls how much has been heard. Write
 * copies a block into the queue, Feed cuts it into chunks for the device, and HeardLocked turns
 * frames written, device delay and elapsed time into a position. Blocks stay queued after they
 * have played, so their indexes and cumulative ends hold until Reset or Open clears them. Where
 * both mutexes are needed, deviceMutex_ is taken before stateMutex_.
 */
#include "WaveOutput.h"

#include <algorithm>

#include "Clock.h"
#include "Trace.h"

namespace torvi::audio {
namespace {

constexpr int kPlaybackPollMs = 5;
constexpr long kChunkFrames = 1024;

}  // namespace

WaveOutput::~WaveOutput() { Close(); }

bool WaveOutput::Open(const std::string& device, unsigned rate, std::string& error) {
  Close();
  const PcmFormat format{2, rate};
  AudioBackend& backend = CurrentBackend();
  if (rate == 0 || !backend.IsFormatSupported(false, device, format, error)) {
    if (rate == 0) error = "unsupported format";
    return false;
  }
  std::unique_ptr<PlaybackDevice> opened = backend.OpenPlayback(device, format, error);
  if (!opened) return false;
  rate_ = rate;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    blocks_.clear();
    blockEnds_.clear();
    written_ = heard_ = delay_ = 0;
    quit_ = false;
    error_.clear();
  }
  lost_ = false;
  device_ = std::move(opened);
  thread_ = std::thread([this] { Feed(); });
  return true;
}

bool WaveOutput::Write(long count, const std::int16_t* first, const std::int16_t* second, std::string& error, int loops) {
  std::lock_guard<std::mutex> state(stateMutex_);
  if (!device_ || lost_) {
    error = !device_ ? "not open" : error_;
    return false;
  }
  if (static_cast<int>(blocks_.size()) >= kMaxBlocks) {
    error = "every block slot is in use";
    return false;
  }
  if (count < 0 || (count > 0 && !first) || loops < 1) {
    error = "bad parameters";
    return false;
  }
  std::vector<std::int16_t> block(static_cast<std::size_t>(count) * 2);
  for (long i = 0; i < count; ++i) {
    block[static_cast<std::size_t>(2 * i)] = first[i];
    block[static_cast<std::size_t>(2 * i + 1)] = second ? second[i] : first[i];
  }
  // Only the first block after a clear starts the clock; later blocks share its time line.
  if (blocks_.empty()) playStart_ = TickCountMs();
  // A block of 1000 frames played once and one of 300 frames looped three times end at 1000 and
  // 1900. A block of zero frames repeats the end before it.
  blockEnds_.push_back((blockEnds_.empty() ? 0 : blockEnds_.back()) + count * loops);
  blocks_.push_back(std::move(block));
  wake_.notify_all();
  return true;
}

// Holding deviceMutex_ throughout keeps Feed from using the device between the drop and the
// clearing of the queue. The new generation_ tells Feed that the counters were zeroed, so it does
// not add an old chunk to them.
void WaveOutput::Reset() {
  if (!device_) return;
  std::lock_guard<std::mutex> device(deviceMutex_);
  if (!lost_) device_->Drop();
  std::lock_guard<std::mutex> state(stateMutex_);
  blocks_.clear();
  blockEnds_.clear();
  written_ = heard_ = delay_ = 0;
  ++generation_;
}

void WaveOutput::Close() {
  if (!device_) return;
  Reset();
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    quit_ = true;
    wake_.notify_all();
  }
  // No lock is held here, since Feed needs them to finish its round.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> device(deviceMutex_);
  device_.reset();
}

int WaveOutput::BlockCount() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return static_cast<int>(blocks_.size());
}

// Frames heard: what the device took minus what it still holds, never ahead of the clock since
// the first block (a device without a clock of its own takes everything at once), never back.
long WaveOutput::HeardLocked() const {
  // A lost device counts everything as heard, so an owner polling for the end of its blocks does
  // not wait for ever.
  if (lost_) return blockEnds_.empty() ? 0 : blockEnds_.back();
  const long total = blockEnds_.empty() ? 0 : blockEnds_.back();
  const std::uint64_t elapsedMs = static_cast<std::uint32_t>(TickCountMs() - playStart_);
  const auto byClock = static_cast<long>(std::min<std::uint64_t>(elapsedMs * rate_ / 1000, static_cast<std::uint64_t>(total)));
  const long byDevice = std::max(0L, written_ - delay_);
  // At 22050 Hz, 100 ms after the start, the clock allows 2205 frames; with 3072 written and 1000
  // still in the device, the result is 2072. The earlier heard_ wins when it is higher, as delay_
  // may grow between polls.
  heard_ = std::max(heard_, std::min(byDevice, byClock));
  return heard_;
}

long WaveOutput::Position() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return HeardLocked();
}

int WaveOutput::DoneBlocks() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  const long heard = HeardLocked();
  // With ends 1000 and 1900, 1899 frames heard give one done block and 1900 give two.
  int done = 0;
  while (done < static_cast<int>(blockEnds_.size()) && blockEnds_[static_cast<std::size_t>(done)] <= heard) ++done;
  return done;
}

std::string WaveOutput::DeviceError() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return error_;
}

void WaveOutput::Feed() {
  std::vector<std::int16_t> chunk(static_cast<std::size_t>(kChunkFrames) * 2);
  // Writing runs at most this far ahead of the clock: enough to never starve a sound card, and a
  // device without a clock of its own (a file) still plays in real time.
  const long lead = static_cast<long>(rate_ / 5);
  while (true) {
    long count = 0;
    std::uint64_t generation = 0;
    {
      std::unique_lock<std::mutex> state(stateMutex_);
      if (quit_) return;
      const long total = blockEnds_.empty() ? 0 : blockEnds_.back();
      if (lost_ || written_ >= total) {
        wake_.wait_for(state, std::chrono::milliseconds(kPlaybackPollMs));
        // Once everything queued is written, written_ stands still, so only a fresh delay_ can
        // bring the position up to the end of the last block.
        if (!lost_ && written_ > 0) {
          // Released first, because deviceMutex_ has to be taken before stateMutex_.
          state.unlock();
          std::lock_guard<std::mutex> device(deviceMutex_);
          const long delay = device_->Delay();
          std::lock_guard<std::mutex> relock(stateMutex_);
          delay_ = delay;
        }
        continue;
      }
      const std::uint64_t elapsedMs = static_cast<std::uint32_t>(TickCountMs() - playStart_);
      // At 22050 Hz the lead is 4410 frames. After 100 ms the clock adds 2205, so with 6144
      // already written 471 more are allowed.
      const long allowed = static_cast<long>(elapsedMs * rate_ / 1000) + lead - written_;
      if (allowed <= 0) {
        wake_.wait_for(state, std::chrono::milliseconds(kPlaybackPollMs));
        continue;
      }
      // The block holding frame `written_`, and the frames left in its current pass.
      const auto it = std::upper_bound(blockEnds_.begin(), blockEnds_.end(), written_);
      const auto index = static_cast<std::size_t>(it - blockEnds_.begin());
      const long blockStart = index == 0 ? 0 : blockEnds_[index - 1];
      const auto blockFrames = static_cast<long>(blocks_[index].size() / 2);
      // With ends 1000 and 1900 and a second block of 300 frames, written_ at 1700 gives 700 % 300
      // = 100, leaving 200 frames in this pass. An empty block shares the end before it and is
      // never picked, which keeps blockFrames above zero.
      const long offset = (written_ - blockStart) % blockFrames;
      count = std::min({kChunkFrames, *it - written_, allowed, blockFrames - offset});
      const std::int16_t* from = &blocks_[index][static_cast<std::size_t>(2 * offset)];
      std::copy(from, from + 2 * count, chunk.begin());
      generation = generation_;
    }
    std::lock_guard<std::mutex> device(deviceMutex_);
    long put = 0;
    std::string error;
    const DeviceResult result = device_->Write(chunk.data(), count, kPlaybackPollMs, put, error);
    const long delay = result == DeviceResult::Lost ? 0 : device_->Delay();
    std::lock_guard<std::mutex> state(stateMutex_);
    if (generation != generation_) continue;  // a reset came meanwhile: the chunk is void
    if (result == DeviceResult::Lost) {
      error_ = error;
      lost_ = true;
      TraceFormat("WaveOutput: device lost: %s\n", error.c_str());
      continue;
    }
    if (result == DeviceResult::Overrun) TraceText("WaveOutput: underrun\n");
    // The device may take only part of the chunk; the rest is copied again on the next round from
    // the new written_.
    written_ += put;
    delay_ = delay;
  }
}

}  // namespace torvi::audio
