/*
 * Captures sound on a background thread and hands it to the owner through a ring of buffers. Open
 * creates the device and a thread that sleeps until Start; then Capture gathers samples in
 * period_, CompletePeriod moves each full period into the ring and Read takes it out. deviceMutex_
 * guards the device and the period being filled, ringMutex_ the ring, so Read does not wait for a
 * device call. Where both are needed, deviceMutex_ is taken first.
 */
#include "WaveInput.h"

#include <algorithm>
#include <cstring>

#include "Clock.h"
#include "MessageBus.h"
#include "Trace.h"

namespace torvi::audio {
namespace {

// How long the capture thread waits on the device or the clock before it looks at its flags.
constexpr int kPollMs = 5;

}  // namespace

WaveInput::~WaveInput() { Close(); }

// Closes first, so a failed call leaves the object closed even if it was open before. Only here is
// lost_ cleared: after a loss, Start keeps failing until the device is opened again.
bool WaveInput::Open(const std::string& device, int channels, unsigned rate, HWND owner, UINT message, std::string& error) {
  Close();
  if (channels < 1 || channels > 2 || rate == 0) {
    error = "unsupported format";
    return false;
  }
  const PcmFormat format{channels, rate};
  AudioBackend& backend = CurrentBackend();
  if (!backend.IsFormatSupported(true, device, format, error)) return false;
  std::unique_ptr<CaptureDevice> opened = backend.OpenCapture(device, format, error);
  if (!opened) return false;
  channels_ = channels;
  rate_ = rate;
  owner_ = owner;
  message_ = message;
  period_.assign(static_cast<std::size_t>(channels) * kFramesPerBuffer, 0);
  {
    std::lock_guard<std::mutex> ring(ringMutex_);
    // Counted in 16-bit samples, not bytes: in stereo a period is 3000 samples and the ring
    // 150000.
    ring_.assign(static_cast<std::size_t>(kBufferCount) * period_.size(), 0);
    std::fill(std::begin(done_), std::end(done_), false);
    fillPosition_ = readPosition_ = 0;
    dropping_ = false;
  }
  lost_ = false;
  error_.clear();
  quit_ = false;
  device_ = std::move(opened);
  thread_ = std::thread([this] { Capture(); });
  return true;
}

bool WaveInput::Start(std::string& error) {
  std::lock_guard<std::mutex> lock(deviceMutex_);
  if (!device_ || started_ || lost_) {
    error = !device_ ? "not open" : lost_ ? error_ : "already started";
    return false;
  }
  if (!device_->Start(error)) return false;
  startTick_ = TickCountMs();
  periods_ = 0;
  filled_ = 0;
  lostFrames_ = 0;
  overruns_ = 0;
  started_ = true;
  wake_.notify_all();
  return true;
}

void WaveInput::Stop() {
  std::lock_guard<std::mutex> lock(deviceMutex_);
  if (!started_) return;
  started_ = false;
  if (!lost_) device_->Stop();
  filled_ = 0;
  std::lock_guard<std::mutex> ring(ringMutex_);
  std::fill(std::begin(done_), std::end(done_), false);
  fillPosition_ = readPosition_ = 0;
  dropping_ = false;
}

void WaveInput::Close() {
  Stop();
  {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    quit_ = true;
    wake_.notify_all();
  }
  // Joined without deviceMutex_, which the thread must reacquire to see quit_ and leave.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(deviceMutex_);
  device_.reset();
  std::lock_guard<std::mutex> ring(ringMutex_);
  ring_.clear();
  ring_.shrink_to_fit();
}

// Takes whole buffers only. In mono one is 3000 bytes, so a capacity of 7000 takes up to two and
// returns 6000; further filled buffers wait for the next call.
long WaveInput::Read(void* destination, std::size_t capacity, int* ringPosition) {
  std::lock_guard<std::mutex> ring(ringMutex_);
  long bytes = 0;
  if (started_) {
    const std::size_t size = BufferBytes();
    auto* out = static_cast<std::uint8_t*>(destination);
    while (done_[readPosition_] && capacity >= size) {
      std::memcpy(out, &ring_[static_cast<std::size_t>(readPosition_) * period_.size()], size);
      done_[readPosition_] = false;
      out += size;
      capacity -= size;
      bytes += static_cast<long>(size);
      readPosition_ = (readPosition_ + 1) % kBufferCount;
    }
  }
  if (ringPosition) *ringPosition = readPosition_;
  if (bytes == 0 && lost_) return -1;
  return bytes;
}

int WaveInput::PendingBuffers() const {
  std::lock_guard<std::mutex> ring(ringMutex_);
  return static_cast<int>(std::count(std::begin(done_), std::end(done_), true));
}

std::string WaveInput::DeviceError() const {
  std::lock_guard<std::mutex> lock(ringMutex_);
  return error_;
}

// Waits (holding nothing while it sleeps) until the period in filling may be complete: the
// stream never runs ahead of the clock since Start, whatever the device does. False when the
// thread must look at its flags again first.
bool WaveInput::WaitUntilDue(std::unique_lock<std::mutex>& state) {
  // The due time is rounded up to a whole millisecond: at 22050 Hz the first period ends at 68.03
  // ms and is due at 69.
  const std::uint64_t frames = (periods_ + 1) * static_cast<std::uint64_t>(kFramesPerBuffer);
  const auto dueMs = static_cast<std::uint32_t>((frames * 1000 + rate_ - 1) / rate_);
  const auto waited = static_cast<std::int64_t>(static_cast<std::uint32_t>(TickCountMs() - startTick_));
  if (waited >= dueMs) return true;
  // Capped at kPollMs because the sleep runs in real time, while TickCountMs may follow a replaced
  // source that moves at another pace.
  wake_.wait_for(state, std::chrono::milliseconds(std::min<std::int64_t>(kPollMs, dueMs - waited)));
  return false;
}

// Drops the new period when the next slot is still unread. fillPosition_ then stays put, so
// filling resumes in that same slot once it is read and the order holds. dropping_ limits the
// trace to one line for each run of drops.
void WaveInput::CompletePeriod() {
  std::lock_guard<std::mutex> ring(ringMutex_);
  if (done_[fillPosition_]) {
    if (!dropping_) TraceText("WaveInput: every buffer is filled and unread, audio dropped\n");
    dropping_ = true;
    lostFrames_ += static_cast<std::uint64_t>(kFramesPerBuffer);
    return;
  }
  if (dropping_) TraceFormat("WaveInput: %llu frames lost\n", static_cast<unsigned long long>(lostFrames_.load()));
  dropping_ = false;
  std::copy(period_.begin(), period_.end(), ring_.begin() + static_cast<std::ptrdiff_t>(fillPosition_) * static_cast<std::ptrdiff_t>(period_.size()));
  done_[fillPosition_] = true;
  fillPosition_ = (fillPosition_ + 1) % kBufferCount;
}

void WaveInput::Capture() {
  std::unique_lock<std::mutex> state(deviceMutex_);
  while (!quit_) {
    if (!started_ || lost_) {
      wake_.wait(state, [this] { return quit_ || (started_ && !lost_); });
      continue;
    }
    // True comes back only when no sleep took place, so the mutex was not released and the flags
    // tested above still hold when the device is read.
    if (!WaitUntilDue(state)) continue;
    long got = 0;
    std::string error;
    const DeviceResult result =
        device_->Read(&period_[static_cast<std::size_t>(filled_ * channels_)], kFramesPerBuffer - filled_, kPollMs, got, error);
    // The thread outlives a lost device: the loop returns to the wait above until Close.
    if (result == DeviceResult::Lost) {
      {
        std::lock_guard<std::mutex> ring(ringMutex_);
        error_ = error;
        lost_ = true;
      }
      TraceFormat("WaveInput: device lost: %s\n", error.c_str());
      if (owner_) sys::MessageBus::PostMessage(owner_, message_, 0, 0);
      continue;
    }
    if (result == DeviceResult::Overrun) {
      ++overruns_;
      TraceText("WaveInput: overrun, audio lost in the device\n");
    }
    // A read may bring fewer frames than asked for, so a period can take several passes; frames
    // delivered along with an overrun count too.
    filled_ += got;
    if (filled_ < kFramesPerBuffer) continue;
    CompletePeriod();
    filled_ = 0;
    ++periods_;
    if (owner_) sys::MessageBus::PostMessage(owner_, message_, 0, 0);
  }
}

}  // namespace torvi::audio
