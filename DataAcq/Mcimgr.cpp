/*
 * Takes one inventory of the audio devices at construction, traces the device names and keeps the
 * mixer and wave counts. The counts are a snapshot: a device added or removed later does not
 * change them.
 */
#include "Mcimgr.h"

#include "AudioDevice.h"
#include "DebugAssert.h"
#include "Trace.h"

namespace {

// countFormat is used as a format string and must hold a single int conversion for the number of
// names.
void TraceNames(const char* countFormat, const std::vector<std::string>& names) {
  torvi::TraceFormat(countFormat, static_cast<int>(names.size()));
  for (const auto& name : names) torvi::TraceFormat("%s\n", name.c_str());
}

}  // namespace

Mcimgr::Mcimgr() {
  const torvi::audio::DeviceInventory inventory = torvi::audio::CurrentBackend().Inventory();
  mixers_ = static_cast<int>(inventory.mixers.size());
  waveIn_ = static_cast<int>(inventory.waveInputs.size());
  waveOut_ = static_cast<int>(inventory.waveOutputs.size());
  TraceNames("n=%d\n", inventory.mixers);
  // Sound cards here have no auxiliary devices of their own: their lines are mixer controls.
  torvi::TraceFormat("aux=%d\n", inventory.auxiliaries);
  TraceNames("midiin=%d\n", inventory.midiInputs);
  TraceNames("midiout=%d\n", inventory.midiOutputs);
  TraceNames("wavein=%d\n", inventory.waveInputs);
  TraceNames("waveout=%d\n", inventory.waveOutputs);
}

int Mcimgr::GetAuxDevice(int lineKind) const {
  ASSERT(lineKind >= 0 && lineKind < kLineKinds);
  // Repeats the asserted range so that a bad kind answers -1 instead of indexing outside the array
  // where the assertion does not stop the program.
  if (lineKind < 0 || lineKind >= kLineKinds) return -1;
  return auxByKind_[lineKind];
}

// These operations leave their output arguments untouched, so a caller must test the answer before
// reading them.
BOOL Mcimgr::GetLineVolume(int, DWORD*, BOOL*) { return 0; }
BOOL Mcimgr::SetLineVolume(int, DWORD, BOOL) { return 0; }
BOOL Mcimgr::GetOutputVolume(DWORD*, BOOL*) { return 0; }
BOOL Mcimgr::SetOutputVolume(DWORD, BOOL) { return 0; }
BOOL Mcimgr::GetRecordSource(int, BOOL*) { return 0; }
BOOL Mcimgr::SetRecordSource(int, BOOL) { return 0; }
