#include "MciWaveOut.h"

#include "MciWaveIn.h"
#include "Trace.h"

MciWaveOut::MciWaveOut(HWND window, unsigned rate) : window_(window) {
  if (rate != 0) Open(rate);
  if (torvi::audio::CurrentBackend().Inventory().waveOutputs.empty()) {
    torvi::TraceText("MciWaveOut : no wave output device\n");
  }
}

MciWaveOut::~MciWaveOut() {
  Reset();
  Close();
}

int MciWaveOut::Open(unsigned rate) {
  if (!IsFormatSupported(torvi::audio::PcmFormat{2, rate}, kWaveMapper)) return -1;
  std::string error;
  if (!output_.Open(torvi::audio::DeviceNameAt(false, kWaveMapper), rate, error)) {
    torvi::TraceFormat("MciWaveOut::Open : %s\n", error.c_str());
    return -1;
  }
  return 0;
}

int MciWaveOut::Write(long count, const std::int16_t* first, const std::int16_t* second) {
  std::string error;
  if (!output_.Write(count, first, second, error)) {
    torvi::TraceFormat("MciWaveOut::Write : %s\n", error.c_str());
    return -1;
  }
  playing_ = true;
  return 0;
}

int MciWaveOut::Reset() {
  if (!playing_) return -1;
  playing_ = false;
  output_.Reset();
  return 0;
}

int MciWaveOut::GetPosition(long* position, int* doneBlocks) {
  long where = -1;
  int done = 0;
  int result = 0;
  // The blocks are counted before the loss is looked at: a device lost in between reports every
  // block heard, and must not read as a playback that ended well.
  const int heardBlocks = playing_ ? output_.DoneBlocks() : 0;
  if (playing_ && output_.IsLost()) {
    // Every block counts as done, and the caller learns that the playback failed.
    done = output_.BlockCount();
    torvi::TraceFormat("MciWaveOut::GetPosition : %s\n", output_.DeviceError().c_str());
    Reset();
    Close();
    result = -1;
  } else if (playing_) {
    done = heardBlocks;
    if (done == output_.BlockCount()) {
      Reset();
      Close();
    } else {
      where = output_.Position();
    }
  }
  if (position) *position = where;
  if (doneBlocks) *doneBlocks = done;
  return result;
}

int MciWaveOut::Close() {
  output_.Close();
  return 0;
}

BOOL MciWaveOut::IsFormatSupported(const torvi::audio::PcmFormat& format, int device) {
  std::string error;
  if (torvi::audio::CurrentBackend().IsFormatSupported(false, torvi::audio::DeviceNameAt(false, device), format, error)) return TRUE;
  torvi::TraceFormat("MciWaveOut::IsFormatSupported : %s\n", error.c_str());
  return FALSE;
}
