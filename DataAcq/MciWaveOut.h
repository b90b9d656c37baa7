// Sound-card playback of blocks of stereo frames, one Write per block, polled for its position.
// When every block has played, the position answers -1 once and the player resets and closes.
#pragma once

#include <cstdint>

#include "WaveInput.h"
#include "WaveOutput.h"

class MciWaveOut {
 public:
  // Opens at once when rate is nonzero.
  MciWaveOut(HWND window, unsigned rate);
  ~MciWaveOut();
  MciWaveOut(const MciWaveOut&) = delete;
  MciWaveOut& operator=(const MciWaveOut&) = delete;

  int Open(unsigned rate);
  // One block of count frames; the first channel on both sides without a second. -1 on a
  // device error or a 51st block before a reset.
  int Write(long count, const std::int16_t* first, const std::int16_t* second = nullptr);
  int Reset();  // -1 when not playing
  // The samples played; -1 once every block has played (then reset and closed) or when not
  // playing. -1 with position -1 when the device was lost.
  int GetPosition(long* position, int* doneBlocks = nullptr);
  int Close();
  static BOOL IsFormatSupported(const torvi::audio::PcmFormat& format, int device);

  bool IsOpen() const { return output_.IsOpen(); }
  bool IsPlaying() const { return playing_; }

 private:
  HWND window_;
  bool playing_ = false;
  torvi::audio::WaveOutput output_;
};
