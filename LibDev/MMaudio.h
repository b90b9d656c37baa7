// Playback of a signal on the default sound output, and a recorder over the default input.
// The player queues a time range as one block of stereo frames (the signal on both sides),
// optionally looped, and is polled for its position; the recorder keeps a ring of 50 buffers that
// the input fills in order and that a window is told about.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "AudioDevice.h"
#include "DataWave.h"
#include "WaveInput.h"
#include "WaveOutput.h"
#include "WinTypes.h"

namespace chunkel {

// The wave services' error codes that the editor reports.
constexpr unsigned MMSYSERR_ERROR = 1;
constexpr unsigned MMSYSERR_BADDEVICEID = 2;
constexpr unsigned MMSYSERR_INVALHANDLE = 5;
constexpr unsigned MMSYSERR_NODRIVER = 6;
constexpr unsigned MMSYSERR_NOMEM = 7;
constexpr unsigned MMSYSERR_INVALPARAM = 11;
constexpr unsigned WAVERR_BADFORMAT = 32;
constexpr unsigned WAVERR_STILLPLAYING = 33;

// The default device.
constexpr int kWaveMapper = -1;

class MMaudio {
 public:
  static constexpr int kSlots = torvi::audio::WaveOutput::kMaxBlocks;

  MMaudio();
  // The signal is not owned and must not be null.
  explicit MMaudio(DataWave* signal);
  // Opens the file as a signal the player owns.
  explicit MMaudio(const char* path);
  virtual ~MMaudio();
  MMaudio(const MMaudio&) = delete;
  MMaudio& operator=(const MMaudio&) = delete;

  void Init();
  // Stereo, 16-bit, at the signal's rate, after asking whether the output takes that format
  // (no output device at all is reported as such, not as a refused format). An output still open
  // is closed first.
  BOOL Open();
  // The range [fromMs, toMs) `repetitions` times, one block each; toMs not above fromMs plays to
  // the end. The result of the last block.
  BOOL Play(float fromMs, float toMs, unsigned repetitions);
  // Samples [from, to) as one block heard `loops` times. FALSE for an empty range, a 51st block
  // before a stop, or an output that is not open (reported).
  BOOL PlayBlock(int from, int to, int loops);
  void Stop();
  void Close();
  // The blocks heard whole and the position within the block; -1 once every block was heard,
  // then stopped and closed. Unchanged when not playing.
  int GetPosition(int* sample, int* blocksDone);
  BOOL IsPlaying() const { return playing_; }
  BOOL IsOpen() const { return open_; }
  DataWave* GetSignal() const { return signal_; }
  static unsigned IsFormatSupported(const torvi::audio::PcmFormat& format, int device);
  float GetDurationMs() const;
  float SampleToMs(int sample) const;
  // The wave-output error's text in an error box captioned with the program's name, with the
  // device's own words on a second line when given.
  static void ReportError(unsigned code, const std::string& detail = "");

 private:
  DataWave* signal_ = nullptr;
  bool ownsSignal_ = false;
  unsigned nextSlot_ = 0;
  BOOL open_ = FALSE;
  BOOL playing_ = FALSE;
  int blockLength_ = 0;
  torvi::audio::WaveOutput output_;
};

class MMaudioIn {
 public:
  static constexpr int kSlots = 50;
  static constexpr int kBytesPerChannel = 3000;

  MMaudioIn();
  virtual ~MMaudioIn();
  MMaudioIn(const MMaudioIn&) = delete;
  MMaudioIn& operator=(const MMaudioIn&) = delete;

  void Init();
  // 1 or 2 channels of 16-bit samples at the format's rate; every filled buffer posts
  // kWaveInDataMessage to the window.
  void Open(const WaveFormat* format, HWND window);
  void Start();
  void Stop();
  // Copies every filled buffer from the ring position on into the destination (which holds the
  // whole ring), channels x 3000 bytes each; `position`, when given, receives the ring position.
  int Read(int* bytes, void* destination, int* position);
  void Close();
  BOOL IsOpen() const { return open_; }
  BOOL IsRecording() const { return recording_; }
  static unsigned IsFormatSupported(const torvi::audio::PcmFormat& format, int device);
  static void ReportError(unsigned code, const std::string& detail = "");

 private:
  BOOL open_ = FALSE;
  BOOL recording_ = FALSE;
  int ringPosition_ = 0;
  int channels_ = 0;
  const WaveFormat* format_ = nullptr;
  torvi::audio::WaveInput input_;
};

// The multimedia input-data notification.
constexpr UINT MM_WIM_DATA = 0x3C0;

}  // namespace chunkel
