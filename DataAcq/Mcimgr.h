// The sound card's inventory: counts and names of the mixer, auxiliary, MIDI and wave devices,
// and the auxiliary device kept per line kind. Volume, mute and record source are not offered
// here (no program uses them): their operations answer 0, failure.
#pragma once

#include "WinTypes.h"

class Mcimgr {
 public:
  Mcimgr();
  // The auxiliary device kept for a line kind 0 to 6, or -1 (none kept, or another kind).
  int GetAuxDevice(int lineKind) const;

  BOOL GetLineVolume(int lineKind, DWORD* volume, BOOL* mute);
  BOOL SetLineVolume(int lineKind, DWORD volume, BOOL mute);
  BOOL GetOutputVolume(DWORD* volume, BOOL* mute);
  BOOL SetOutputVolume(DWORD volume, BOOL mute);
  BOOL GetRecordSource(int sourceIndex, BOOL* state);
  BOOL SetRecordSource(int sourceIndex, BOOL state);

  int MixerCount() const { return mixers_; }
  int WaveInCount() const { return waveIn_; }
  int WaveOutCount() const { return waveOut_; }

 private:
  static constexpr int kLineKinds = 7;
  int mixers_ = 0;
  int waveIn_ = 0;
  int waveOut_ = 0;
  int auxByKind_[kLineKinds] = {-1, -1, -1, -1, -1, -1, -1};
};
