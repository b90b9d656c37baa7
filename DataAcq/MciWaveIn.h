// Sound-card recording of one or two channels into a ring of 50 buffers of 1500 frames; each
// filled buffer notifies the window with kWaveInDataMessage, whose owner then calls Read.
#pragma once

#include <cstddef>
#include <string>

#include "WaveInput.h"

// The multimedia input-data notification.
constexpr UINT kWaveInDataMessage = 0x3C0;
// The default device (the wave mapper).
constexpr int kWaveMapper = -1;

class MciWaveIn {
 public:
  // Opens at once when channels is nonzero.
  MciWaveIn(HWND window, int channels, unsigned rate);
  ~MciWaveIn();
  MciWaveIn(const MciWaveIn&) = delete;
  MciWaveIn& operator=(const MciWaveIn&) = delete;

  // 0, or -1: channels other than 1 or 2, format refused, device missing.
  int Open(int channels, unsigned rate);
  int Start();  // -1 when already started
  int Stop();   // -1 when not started
  // Copies every filled buffer from the ring position on (channels x 3000 bytes each) into the
  // destination, which holds the whole ring unless `capacity` says less. 0; -1 once the device
  // is lost and its last buffers are read (the reason: DeviceError).
  int Read(DWORD* byteCount, void* destination, int* nextRingPosition = nullptr, std::size_t capacity = 0);
  int Close();
  int StopAndClose();
  // *why (when given) receives the device's answer when it refuses.
  static BOOL IsFormatSupported(const torvi::audio::PcmFormat& format, int device, std::string* why = nullptr);

  // Frames dropped because the ring was full, since Start.
  unsigned long long LostFrames() const { return input_.LostFrames(); }
  int PendingBuffers() const { return input_.PendingBuffers(); }
  // Why the device was lost, or else why Open or Start failed; empty when nothing failed.
  std::string DeviceError() const {
    const std::string lost = input_.DeviceError();
    return lost.empty() ? openError_ : lost;
  }

 private:
  HWND window_;
  int channels_ = 0;
  std::string openError_;
  torvi::audio::WaveInput input_;
};
