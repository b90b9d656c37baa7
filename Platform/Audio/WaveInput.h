// Sound capture into a ring of 50 buffers of 1500 frames, filled strictly in order by a capture
// thread that notifies the owner window once per filled buffer (the message arrives on the
// window's user-interface thread). The owner takes the filled buffers in ring order and they go
// back into the queue at once. When every buffer is filled and unread, new audio is dropped and
// counted: buffers the owner has not read are never overwritten.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioDevice.h"
#include "WindowMessage.h"

namespace torvi::audio {

class WaveInput {
 public:
  static constexpr int kBufferCount = 50;
  static constexpr long kFramesPerBuffer = 1500;

  WaveInput() = default;
  ~WaveInput();
  WaveInput(const WaveInput&) = delete;
  WaveInput& operator=(const WaveInput&) = delete;

  // Opens the device for 1 or 2 channels (closing first when open); each filled buffer posts
  // `message` (0, 0) to `owner` when it is not 0. False with the reason in `error`.
  bool Open(const std::string& device, int channels, unsigned rate, HWND owner, UINT message, std::string& error);
  bool IsOpen() const { return device_ != nullptr; }
  bool IsStarted() const { return started_.load(); }
  // Starts at buffer 0 of the ring.
  bool Start(std::string& error);
  // Stops at once: a partly filled buffer is discarded and every buffer is queued again.
  void Stop();
  void Close();

  std::size_t BufferBytes() const { return static_cast<std::size_t>(channels_) * kFramesPerBuffer * 2; }
  // Copies the filled buffers from the ring position on, in order, as whole buffers that fit in
  // `capacity` bytes, and queues them again. The bytes copied (0 when not started); -1 when the
  // device was lost and no filled buffer is left. `ringPosition` gets the position reached.
  long Read(void* destination, std::size_t capacity, int* ringPosition = nullptr);

  // Buffers filled and not yet read.
  int PendingBuffers() const;
  // Frames dropped since Start because every buffer was filled and unread.
  std::uint64_t LostFrames() const { return lostFrames_.load(); }
  // Overruns the device reported since Start (audio lost inside the device).
  unsigned Overruns() const { return overruns_.load(); }
  bool IsLost() const { return lost_.load(); }
  std::string DeviceError() const;

 private:
  void Capture();
  bool WaitUntilDue(std::unique_lock<std::mutex>& state);
  void CompletePeriod();

  std::unique_ptr<CaptureDevice> device_;
  int channels_ = 1;
  unsigned rate_ = 22050;
  HWND owner_ = 0;
  UINT message_ = 0;

  // Start/Stop/Close against the capture thread's use of the device and of the period in filling.
  mutable std::mutex deviceMutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool quit_ = false;
  std::atomic<bool> started_{false};
  std::uint32_t startTick_ = 0;
  std::uint64_t periods_ = 0;  // filled since Start
  std::vector<std::int16_t> period_;
  long filled_ = 0;

  // The ring's done/free state, shared by the capture thread and the reader.
  mutable std::mutex ringMutex_;
  std::vector<std::int16_t> ring_;
  bool done_[kBufferCount] = {};
  int fillPosition_ = 0;
  int readPosition_ = 0;
  bool dropping_ = false;

  std::atomic<std::uint64_t> lostFrames_{0};
  std::atomic<unsigned> overruns_{0};
  std::atomic<bool> lost_{false};
  std::string error_;
};

}  // namespace torvi::audio
