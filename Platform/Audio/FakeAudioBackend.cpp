/*
 * Stands in for a sound device in memory. The streams hold no audio of their own: they work on the
 * backend's fields under its single mutex. The signal position and the read count are therefore
 * shared, and a capture opened later goes on where an earlier one stopped. Streams touch the
 * backend even in their destructors, so it must outlive them.
 */
#include "FakeAudioBackend.h"

#include <algorithm>
#include <utility>

namespace torvi::audio {

class FakeCapture : public CaptureDevice {
 public:
  FakeCapture(FakeAudioBackend& fake, int channels) : fake_(fake), channels_(channels) {}
  ~FakeCapture() override {
    std::lock_guard<std::mutex> lock(fake_.mutex_);
    // Balances the increment in OpenCapture, so that OpenDevices shows whether a stream was left
    // open.
    --fake_.open_;
  }
  bool Start(std::string&) override { return true; }
  void Stop() override {}
  DeviceResult Read(std::int16_t* destination, long frames, int, long& got, std::string& error) override {
    std::lock_guard<std::mutex> lock(fake_.mutex_);
    got = 0;
    // Failed reads are counted too. With overrunAtRead 2, the third read reports the overrun
    // without using up samples, and the fourth carries on with the signal.
    const long index = fake_.reads_++;
    const auto& f = fake_.faults_;
    // Loss is checked before the overrun, so it wins when both name the same read.
    if (f.lostAtRead >= 0 && index >= f.lostAtRead) {
      error = "device lost";
      return DeviceResult::Lost;
    }
    if (index == f.overrunAtRead) return DeviceResult::Overrun;
    const auto samples = static_cast<std::size_t>(frames * channels_);
    for (std::size_t i = 0; i < samples; ++i) {
      destination[i] = fake_.captureNext_ < fake_.capture_.size() ? fake_.capture_[fake_.captureNext_++] : 0;
    }
    got = frames;
    return DeviceResult::Ok;
  }

 private:
  FakeAudioBackend& fake_;
  int channels_;
};

class FakePlayback : public PlaybackDevice {
 public:
  explicit FakePlayback(FakeAudioBackend& fake) : fake_(fake) {}
  ~FakePlayback() override {
    std::lock_guard<std::mutex> lock(fake_.mutex_);
    --fake_.open_;
  }
  DeviceResult Write(const std::int16_t* frames, long count, int, long& put, std::string& error) override {
    std::lock_guard<std::mutex> lock(fake_.mutex_);
    put = 0;
    const auto& f = fake_.faults_;
    // The limit is compared before the write, so the write that crosses it still goes through
    // whole. With lostAfterFrames 100 and writes of 60 frames, two succeed and the third, finding
    // 120, is lost.
    if (f.refuseWrite || (f.lostAfterFrames >= 0 && fake_.playedFrames_ >= f.lostAfterFrames)) {
      error = "device lost";
      return DeviceResult::Lost;
    }
    fake_.played_.insert(fake_.played_.end(), frames, frames + 2 * count);
    fake_.playedFrames_ += count;
    put = count;
    return DeviceResult::Ok;
  }
  long Delay() override { return 0; }
  void Drop() override {}

 private:
  FakeAudioBackend& fake_;
};

// Rewinds the signal and restarts the read count, so the read indexes in the faults count from
// this call.
void FakeAudioBackend::SetCaptureSignal(std::vector<std::int16_t> interleaved) {
  std::lock_guard<std::mutex> lock(mutex_);
  capture_ = std::move(interleaved);
  captureNext_ = 0;
  reads_ = 0;
}

void FakeAudioBackend::SetFaults(const Faults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
}

void FakeAudioBackend::SetInventory(const DeviceInventory& inventory) {
  std::lock_guard<std::mutex> lock(mutex_);
  inventory_ = inventory;
}

std::vector<std::int16_t> FakeAudioBackend::TakePlayed() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Empties the kept samples but leaves playedFrames_ running, so lostAfterFrames still counts
  // frames already taken.
  return std::exchange(played_, {});
}

int FakeAudioBackend::OpenDevices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

bool FakeAudioBackend::IsFormatSupported(bool, const std::string&, const PcmFormat& format, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (faults_.noDevice) {
    error = "no such device";
    return false;
  }
  // The channel and rate limits match those that OpenPcm applies for ALSA.
  if (faults_.refuseFormat || format.channels < 1 || format.channels > 2 || format.rate == 0) {
    error = "format refused";
    return false;
  }
  return true;
}

bool FakeAudioBackend::HasDevice(bool, const std::string&, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!faults_.noDevice) return true;
  error = "no such device";
  return false;
}

std::unique_ptr<CaptureDevice> FakeAudioBackend::OpenCapture(const std::string&, const PcmFormat& format, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (faults_.refuseOpen || faults_.noDevice) {
    error = faults_.noDevice ? "no such device" : "device busy";
    return nullptr;
  }
  // The mutex is already held here and is not recursive, so the stream's constructor must not lock
  // it.
  ++open_;
  return std::make_unique<FakeCapture>(*this, format.channels);
}

std::unique_ptr<PlaybackDevice> FakeAudioBackend::OpenPlayback(const std::string&, const PcmFormat&, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (faults_.refuseOpen || faults_.noDevice) {
    error = faults_.noDevice ? "no such device" : "device busy";
    return nullptr;
  }
  ++open_;
  return std::make_unique<FakePlayback>(*this);
}

DeviceInventory FakeAudioBackend::Inventory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inventory_;
}

long FakeAudioBackend::PlayedFrames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playedFrames_;
}

}  // namespace torvi::audio
