/*
 * Plays stretches of a signal and records from an input device, both through the audio backend's
 * default device, and turns failures into trace lines and message boxes. A player is opened, then
 * given blocks that queue up in the output, and polled for its position; the poll that finds the
 * queue finished or the device lost also closes it. A recorder is opened with a format and a
 * window, started, and then read repeatedly, its ring position carried from one read to the next.
 * The flags for open, playing and recording decide which calls take effect.
 */
#include "MMaudio.h"

#include <algorithm>
#include <utility>

#include "WaveErrorText.h"
#include "DebugAssert.h"
#include "LibErrorMsg.h"
#include "ProgramName.h"
#include "Trace.h"
#include "WindowHandles.h"

namespace chunkel {

namespace {

// The length limit applies to the standard text alone; the detail is appended after the cut and is
// shown in full.
void ShowWaveError(bool input, unsigned code, const std::string& detail) {
  std::string text = torvi::WaveErrorText(input, code);
  if (text.size() > 255) text.resize(255);
  if (!detail.empty()) text += "\n" + detail;
  LibErrorMsg::Error(torvi::ProgramName().c_str(), "%s", text.c_str());
}

// Before a refused format is blamed: whether there is a device at all.
bool ReportMissingDevice(bool input, const std::string& device) {
  std::string error;
  // True means that a message has already been shown, so the callers report a bad format only when
  // this returns false.
  if (torvi::audio::CurrentBackend().HasDevice(input, device, error)) return false;
  torvi::TraceFormat("MMaudio : %s\n", error.c_str());
  ShowWaveError(input, MMSYSERR_NODRIVER, error);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Player

MMaudio::MMaudio() { Init(); }

MMaudio::MMaudio(DataWave* signal) {
  Init();
  ASSERT(signal != nullptr);
  signal_ = signal;
}

MMaudio::MMaudio(const char* path) {
  Init();
  // This player made the signal itself, so it sets ownsSignal_ and the destructor deletes it. A
  // signal handed in by pointer stays with its caller and must outlive the player.
  signal_ = new DataWave(path, 1);
  ownsSignal_ = true;
}

MMaudio::~MMaudio() {
  // The output is closed before the signal goes, so playback has ended when the samples are freed.
  Close();
  if (ownsSignal_) delete signal_;
}

void MMaudio::Init() {
  // The queue and its memory belong to the output: a fresh player only forgets its counters.
  nextSlot_ = 0;
  open_ = FALSE;
  playing_ = FALSE;
  blockLength_ = 0;
}

BOOL MMaudio::Open() {
  if (signal_ == nullptr) return FALSE;
  // Every editor signal is 16-bit once read: the output is 16-bit stereo at its rate.
  const int rate = signal_->GetRate();
  // A rate that is zero or negative becomes 0, which the test below refuses before any device is
  // opened.
  const torvi::audio::PcmFormat format{2, rate > 0 ? static_cast<unsigned>(rate) : 0u};
  if (open_) Close();
  if (format.rate == 0 || IsFormatSupported(format, kWaveMapper) != 0) {
    if (!ReportMissingDevice(false, torvi::audio::DeviceNameAt(false, kWaveMapper))) ReportError(WAVERR_BADFORMAT);
    return FALSE;
  }
  std::string error;
  if (!output_.Open(torvi::audio::DeviceNameAt(false, kWaveMapper), format.rate, error)) {
    torvi::TraceFormat("MMaudio::Open : %s\n", error.c_str());
    ReportError(MMSYSERR_BADDEVICEID);
    return FALSE;
  }
  nextSlot_ = 0;
  playing_ = FALSE;
  open_ = TRUE;
  return TRUE;
}

// An end not after the start means the end of the signal, so Play(500, 0, 1) plays from 500 ms on.
// Each repetition takes a block slot of its own, and the result is that of the last one; zero
// repetitions give FALSE.
BOOL MMaudio::Play(float fromMs, float toMs, unsigned repetitions) {
  if (signal_ == nullptr) return FALSE;
  int from = 0;
  int to = static_cast<int>(signal_->GetCount());
  if (fromMs > 0) from = static_cast<int>(signal_->MsToSample(fromMs));
  if (toMs > fromMs) to = static_cast<int>(signal_->MsToSample(toMs));
  BOOL result = FALSE;
  for (unsigned i = 0; i < repetitions; ++i) result = PlayBlock(from, to, 1);
  return result;
}

BOOL MMaudio::PlayBlock(int from, int to, int loops) {
  if (signal_ == nullptr) return FALSE;
  if (!open_) {
    ReportError(MMSYSERR_INVALHANDLE);
    return FALSE;
  }
  // Bounds may come in either order and are then clipped to the signal: 900 to 200 in a signal of
  // 800 samples plays 200 to 800.
  if (to < from) std::swap(from, to);
  const int count = static_cast<int>(signal_->GetCount());
  to = std::min(to, count);
  from = std::max(from, 0);
  // An empty block would leave a position taken modulo nothing: it is never queued.
  if (to <= from || loops < 1) return FALSE;
  // Slots are counted, not recycled one by one: the counter returns to 0 on Open, Stop or Close,
  // so a finished block still holds its slot until then.
  if (nextSlot_ >= static_cast<unsigned>(kSlots)) {
    torvi::TraceFormat("MMaudio::PlayBlock : the %d block slots are in use\n", kSlots);
    return FALSE;
  }
  const short* samples = signal_->GetSamples();
  if (samples == nullptr) return FALSE;
  std::string error;
  if (!output_.Write(to - from, samples + from, nullptr, error, loops)) {
    torvi::TraceFormat("MMaudio::PlayBlock : %s\n", error.c_str());
    ReportError(MMSYSERR_ERROR);
    return FALSE;
  }
  blockLength_ = to - from;
  ++nextSlot_;
  playing_ = TRUE;
  return TRUE;
}

void MMaudio::Stop() {
  // The output is reset but stays open, so PlayBlock can be called again without Open.
  if (!playing_) return;
  nextSlot_ = 0;
  playing_ = FALSE;
  output_.Reset();
}

void MMaudio::Close() {
  if (!open_) return;
  output_.Close();
  nextSlot_ = 0;
  playing_ = FALSE;
  open_ = FALSE;
}

// The return value is 1 in every case; the end of playback is told by a sample of -1. That call
// also closes the output, so Open is needed before playing again. When nothing is playing, neither
// argument is written.
int MMaudio::GetPosition(int* sample, int* blocksDone) {
  if (!playing_ || blockLength_ == 0) return 1;
  const int done = output_.DoneBlocks();
  if (blocksDone != nullptr) *blocksDone = done;
  if (done >= output_.BlockCount() || output_.IsLost()) {
    if (output_.IsLost()) torvi::TraceFormat("MMaudio::GetPosition : %s\n", output_.DeviceError().c_str());
    if (sample != nullptr) *sample = -1;
    Stop();
    Close();
    return 1;
  }
  // The position runs on across blocks and is reduced by the length of the last one queued: 2500
  // with blocks of 1000 gives 500. This fits repeated blocks of equal length.
  if (sample != nullptr) *sample = static_cast<int>(output_.Position() % blockLength_);
  return 1;
}

unsigned MMaudio::IsFormatSupported(const torvi::audio::PcmFormat& format, int device) {
  std::string error;
  if (torvi::audio::CurrentBackend().IsFormatSupported(false, torvi::audio::DeviceNameAt(false, device), format, error))
    return 0;
  torvi::TraceFormat("MMaudio::IsFormatSupported : %s\n", error.c_str());
  return WAVERR_BADFORMAT;
}

float MMaudio::GetDurationMs() const { return signal_ != nullptr ? signal_->GetDurationMs() : 0.0f; }

float MMaudio::SampleToMs(int sample) const {
  // The sign is tested before the cast, so the -1 from GetPosition gives 0 ms and not a huge
  // sample number.
  return signal_ != nullptr && sample >= 0 ? signal_->SampleToMs(static_cast<DWORD>(sample)) : 0.0f;
}

void MMaudio::ReportError(unsigned code, const std::string& detail) { ShowWaveError(false, code, detail); }

// ---------------------------------------------------------------------------------------------
// Recorder

MMaudioIn::MMaudioIn() { Init(); }

MMaudioIn::~MMaudioIn() { Close(); }

void MMaudioIn::Init() {
  open_ = FALSE;
  recording_ = FALSE;
  ringPosition_ = 0;
  channels_ = 0;
  format_ = nullptr;
}

// Nothing is returned: after a failure open_ is not set, and Start then does nothing on a fresh
// recorder. The format is kept by pointer, so the caller's structure has to outlive its use here.
void MMaudioIn::Open(const WaveFormat* format, HWND window) {
  ASSERT(format != nullptr);
  if (format == nullptr) return;
  if (!torvi::sys::IsWindow(window)) {
    ReportError(MMSYSERR_INVALHANDLE);
    return;
  }
  if (format->channels != 1 && format->channels != 2) {
    ReportError(MMSYSERR_INVALPARAM);
    return;
  }
  const torvi::audio::PcmFormat pcm{format->channels, format->samplesPerSec};
  if (IsFormatSupported(pcm, kWaveMapper) != 0) {
    if (!ReportMissingDevice(true, torvi::audio::DeviceNameAt(true, kWaveMapper))) ReportError(WAVERR_BADFORMAT);
    return;
  }
  std::string error;
  if (!input_.Open(torvi::audio::DeviceNameAt(true, kWaveMapper), pcm.channels, pcm.rate, window, MM_WIM_DATA, error)) {
    torvi::TraceFormat("MMaudioIn::Open : %s\n", error.c_str());
    ReportError(MMSYSERR_BADDEVICEID);
    return;
  }
  format_ = format;
  channels_ = pcm.channels;
  ringPosition_ = 0;
  open_ = TRUE;
}

void MMaudioIn::Start() {
  if (recording_ || !open_) return;
  std::string error;
  if (!input_.Start(error)) {
    torvi::TraceFormat("MMaudioIn::Start : %s\n", error.c_str());
    ReportError(MMSYSERR_ERROR);
    return;
  }
  ringPosition_ = 0;
  recording_ = TRUE;
}

void MMaudioIn::Stop() {
  if (!recording_) return;
  input_.Stop();
  ringPosition_ = 0;
  recording_ = FALSE;
}

int MMaudioIn::Read(int* bytes, void* destination, int* position) {
  if (bytes != nullptr) *bytes = 0;
  if (recording_ && destination != nullptr) {
    // This is the most a single read may deliver, so the destination has to hold kSlots times the
    // channel count times kBytesPerChannel bytes.
    const std::size_t capacity = static_cast<std::size_t>(kSlots) * static_cast<std::size_t>(channels_) * kBytesPerChannel;
    int ring = ringPosition_;
    const long got = input_.Read(destination, capacity, &ring);
    // A failed read is only traced: the byte count stays 0 and the function still returns 1, so a
    // caller cannot tell it from a read without new data.
    if (got < 0) {
      torvi::TraceFormat("MMaudioIn::Read : %s\n", input_.DeviceError().c_str());
    } else if (bytes != nullptr) {
      *bytes = static_cast<int>(got);
    }
    ringPosition_ = ring;
  }
  if (position != nullptr) *position = ringPosition_;
  return 1;
}

void MMaudioIn::Close() {
  if (!open_) return;
  input_.Close();
  recording_ = FALSE;
  ringPosition_ = 0;
  open_ = FALSE;
}

unsigned MMaudioIn::IsFormatSupported(const torvi::audio::PcmFormat& format, int device) {
  std::string error;
  if (torvi::audio::CurrentBackend().IsFormatSupported(true, torvi::audio::DeviceNameAt(true, device), format, error))
    return 0;
  torvi::TraceFormat("MMaudioIn::IsFormatSupported : %s\n", error.c_str());
  return WAVERR_BADFORMAT;
}

void MMaudioIn::ReportError(unsigned code, const std::string& detail) { ShowWaveError(true, code, detail); }

}  // namespace chunkel
