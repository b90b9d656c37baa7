/*
 * Records from the default input device through a WaveInput, turning its answers into 0 or -1 and
 * keeping the reason for a failed Open or Start in openError_. Open comes first, then Start; the
 * window is then notified of filled buffers and Read collects them.
 */
#include "MciWaveIn.h"

#include "DebugAssert.h"
#include "Trace.h"
#include "WindowHandles.h"

// The result of Open is dropped here, so after construction a failure shows only through
// DeviceError.
MciWaveIn::MciWaveIn(HWND window, int channels, unsigned rate) : window_(window) {
  ASSERT(torvi::sys::IsWindow(window));
  if (channels != 0) Open(channels, rate);
}

MciWaveIn::~MciWaveIn() { StopAndClose(); }

int MciWaveIn::Open(int channels, unsigned rate) {
  openError_.clear();
  if (channels != 1 && channels != 2) {
    openError_ = "no channel to record";
    return -1;
  }
  if (!IsFormatSupported(torvi::audio::PcmFormat{channels, rate}, kWaveMapper, &openError_)) {
    if (openError_.empty()) openError_ = "the format is not supported";
    return -1;
  }
  if (!input_.Open(torvi::audio::DeviceNameAt(true, kWaveMapper), channels, rate, window_, kWaveInDataMessage,
                   openError_)) {
    torvi::TraceFormat("MciWaveIn::Open : %s\n", openError_.c_str());
    return -1;
  }
  channels_ = channels;
  return 0;
}

int MciWaveIn::Start() {
  if (input_.IsStarted()) return -1;
  if (!input_.Start(openError_)) {
    torvi::TraceFormat("MciWaveIn::Start : %s\n", openError_.c_str());
    return -1;
  }
  return 0;
}

int MciWaveIn::Stop() {
  if (!input_.IsStarted()) return -1;
  input_.Stop();
  return 0;
}

int MciWaveIn::Read(DWORD* byteCount, void* destination, int* nextRingPosition, std::size_t capacity) {
  // The default is the whole ring, 50 x 6000 = 300000 bytes in stereo. A caller with a smaller
  // destination must pass its size, or the copy may run past its end.
  if (capacity == 0) capacity = torvi::audio::WaveInput::kBufferCount * input_.BufferBytes();
  const long bytes = input_.Read(destination, capacity, nextRingPosition);
  // A negative answer is reported as 0 bytes and -1, while 0 bytes with nothing wrong is a
  // success.
  if (byteCount) *byteCount = bytes > 0 ? static_cast<DWORD>(bytes) : 0;
  return bytes < 0 ? -1 : 0;
}

int MciWaveIn::Close() {
  input_.Close();
  return 0;
}

int MciWaveIn::StopAndClose() {
  // The -1 for a recording that was not started is ignored, so Close runs either way.
  Stop();
  return Close();
}

BOOL MciWaveIn::IsFormatSupported(const torvi::audio::PcmFormat& format, int device, std::string* why) {
  std::string error;
  if (torvi::audio::CurrentBackend().IsFormatSupported(true, torvi::audio::DeviceNameAt(true, device), format, error)) return TRUE;
  torvi::TraceFormat("MciWaveIn::IsFormatSupported : %s\n", error.c_str());
  if (why != nullptr) *why = error;
  return FALSE;
}
