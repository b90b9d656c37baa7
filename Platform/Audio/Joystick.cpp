#include "Joystick.h"

#include <linux/joystick.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "LockFile.h"
#include "MessageBus.h"
#include "Registry.h"
#include "RuntimeNames.h"
#include "Trace.h"

namespace torvi::audio {

static_assert(sizeof(js_event) == JoystickEventDecoder::kRecordSize, "the device's event record is 8 bytes");

namespace {
constexpr unsigned kButtonCount = 4;
constexpr unsigned kHandOverMs = 1000;
}  // namespace

void JoystickEventDecoder::Feed(const unsigned char* bytes, std::size_t size) {
  std::size_t at = 0;
  for (; at + kRecordSize <= size; at += kRecordSize) {
    js_event event;
    std::memcpy(&event, bytes + at, kRecordSize);
    if (event.type & JS_EVENT_INIT) continue;  // the state at open, not a change
    if (event.type == JS_EVENT_AXIS) continue;
    if (event.type != JS_EVENT_BUTTON || (event.value != 0 && event.value != 1)) {
      ++skipped_;
      continue;
    }
    if (event.number >= kButtonCount) continue;
    const unsigned bit = 1u << event.number;
    if (event.value) {
      if (!(current_ & bit)) pressed_ |= bit;
      current_ |= bit;
    } else {
      current_ &= ~bit;
    }
  }
  if (at < size) ++skipped_;
}

bool JoystickEventDecoder::TakeMessage(UINT& message, WPARAM& wParam) {
  // A button pressed since the last poll counts as down even when already released, so that a
  // tap shorter than the period is not lost; the next poll reports it up.
  const unsigned state = current_ | pressed_;
  const unsigned changed = (state ^ reported_) | pressed_;
  const unsigned pressed = pressed_;
  reported_ = state;
  pressed_ = 0;
  if (!changed) return false;
  message = pressed ? MM_JOY1BUTTONDOWN : MM_JOY1BUTTONUP;
  wParam = static_cast<WPARAM>(changed) << 8 | state;
  return true;
}

std::string JoystickDevicePath() {
  if (const char* path = std::getenv("TORVI_JOYSTICK"); path && *path) return path;
  sys::RegistryValue value;
  if (sys::Registry::Query(sys::RegistryHive::Machine, {"Software", "Torvi", "Kalimo"}, "JoystickDevice", value) &&
      value.type == sys::RegistryType::String && !value.text.empty()) {
    return value.text;
  }
  return "/dev/input/js0";
}

namespace {

int OpenDevice(const std::string& path) {
  // Non-blocking: a poll drains what has come and never waits (a FIFO without a writer opens too).
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The process's capture of joystick 1: the device, the cross-process lock and the poll thread.
class JoystickCapture {
 public:
  static JoystickCapture& Instance() {
    static JoystickCapture capture;
    return capture;
  }
  ~JoystickCapture() { Release(); }

  bool Capture(HWND window, UINT periodMs) {
    Release();
    const std::string path = JoystickDevicePath();
    if (::access(path.c_str(), R_OK) != 0) {
      TraceFormat("Joystick, no device at %s (errno %d)\n", path.c_str(), errno);
      return false;
    }
    const std::string folder = sys::RuntimeSubfolder("joystick");
    auto lock = folder.empty() ? nullptr : std::make_unique<sys::LockFile>(folder + "/joystick1.lock");
    // A recorder lets go of the joystick as it ends: the wait covers its last moments.
    if (!lock || !lock->LockExclusiveWithin(kHandOverMs)) {
      TraceText("Joystick, captured by another program\n");
      return false;
    }
    // Opened only once the capture is ours and kept open until it is released: a device that
    // keeps no events of its own (a FIFO standing in for a foot switch) loses what was written
    // to it when its last reader closes, so no open may come and go beside the capture's.
    const int fd = OpenDevice(path);
    if (fd < 0) {
      TraceFormat("Joystick, no device at %s (errno %d)\n", path.c_str(), errno);
      return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    fd_ = fd;
    lock_ = std::move(lock);
    window_ = window;
    period_ = std::chrono::milliseconds(periodMs == 0 ? 1 : periodMs);
    decoder_ = JoystickEventDecoder();
    quit_ = false;
    polling_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Release() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> guard(mutex_);
    CloseLocked();
  }

  bool IsCaptured() {
    std::lock_guard<std::mutex> guard(mutex_);
    return polling_;
  }

 private:
  void CloseLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lock_.reset();
    polling_ = false;
  }

  void Run() {
    std::unique_lock<std::mutex> guard(mutex_);
    while (!wake_.wait_for(guard, period_, [this] { return quit_; })) {
      if (!Poll()) {
        // Unplugged: the program goes on without a joystick, and another may capture it.
        CloseLocked();
        return;
      }
    }
  }

  // Drains the device and posts what changed; false on a read error.
  bool Poll() {
    unsigned char bytes[64 * JoystickEventDecoder::kRecordSize];
    for (;;) {
      const ssize_t got = ::read(fd_, bytes, sizeof bytes);
      if (got > 0) {
        decoder_.Feed(bytes, static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < sizeof bytes) break;
        continue;
      }
      if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;  // nothing more now
      if (errno == EINTR) continue;
      TraceFormat("Joystick, device lost (errno %d)\n", errno);
      return false;
    }
    UINT message = 0;
    WPARAM wParam = 0;
    if (decoder_.TakeMessage(message, wParam)) sys::MessageBus::PostMessage(window_, message, wParam, 0);
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool quit_ = false;
  bool polling_ = false;
  int fd_ = -1;
  std::unique_ptr<sys::LockFile> lock_;
  HWND window_ = 0;
  std::chrono::milliseconds period_{100};
  JoystickEventDecoder decoder_;
};

}  // namespace

// Asked without opening the device (see Capture: an open and close would drop pending presses).
UINT JoystickDeviceCount() { return ::access(JoystickDevicePath().c_str(), R_OK) == 0 ? 1 : 0; }

bool CaptureJoystick(HWND window, UINT joystick, UINT periodMs, bool) {
  if (joystick != JOYSTICKID1) return false;
  return JoystickCapture::Instance().Capture(window, periodMs);
}

void ReleaseJoystickCapture(UINT joystick) {
  if (joystick == JOYSTICKID1) JoystickCapture::Instance().Release();
}

bool IsJoystickCaptured() { return JoystickCapture::Instance().IsCaptured(); }

}  // namespace torvi::audio
