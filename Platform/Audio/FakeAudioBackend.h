// An in-memory sound device for tests: capture hands out a given signal (then silence) as fast
// as it is asked, playback keeps every frame written; faults are injected by setting fields.
// Timing is the streams' own: on a virtual clock (torvi::SetClockSource) a test steps it.
// Install it with SetBackend(&fake) for the lifetime of the test.
#pragma once

#include <mutex>

#include "AudioDevice.h"

namespace torvi::audio {

class FakeAudioBackend : public AudioBackend {
 public:
  struct Faults {
    bool refuseFormat = false;
    bool refuseOpen = false;
    bool noDevice = false;     // there is no device at all: every question and open fails
    bool refuseWrite = false;  // every write reports the device lost
    long overrunAtRead = -1;   // the read of that index (from 0) reports an overrun once
    long lostAtRead = -1;      // from the read of that index on, the device is lost
    long lostAfterFrames = -1;  // playback: the device is lost once this many frames went
  };

  // Interleaved samples that capture hands out, in order; silence after them.
  void SetCaptureSignal(std::vector<std::int16_t> interleaved);
  void SetFaults(const Faults& faults);
  void SetInventory(const DeviceInventory& inventory);
  // Every stereo frame written to playback since the last call, interleaved.
  std::vector<std::int16_t> TakePlayed();
  // Frames written to playback since the backend was made.
  long PlayedFrames() const;
  int OpenDevices() const;

  bool IsFormatSupported(bool capture, const std::string& device, const PcmFormat& format, std::string& error) override;
  bool HasDevice(bool capture, const std::string& device, std::string& error) override;
  std::unique_ptr<CaptureDevice> OpenCapture(const std::string& device, const PcmFormat& format, std::string& error) override;
  std::unique_ptr<PlaybackDevice> OpenPlayback(const std::string& device, const PcmFormat& format, std::string& error) override;
  DeviceInventory Inventory() override;

 private:
  friend class FakeCapture;
  friend class FakePlayback;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> capture_;
  std::size_t captureNext_ = 0;
  long reads_ = 0;
  std::vector<std::int16_t> played_;
  long playedFrames_ = 0;
  Faults faults_;
  DeviceInventory inventory_;
  int open_ = 0;
};

}  // namespace torvi::audio
