// The prosody program's settings blocks: F0 detection, melody targets (MOMEL) and pauses, each
// with its defaults and keys in one table, so that resetting, reading the profile and the
// document keys walk the same rows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "DspPitchParams.h"

class DataCurve;
class DataSignal;
class GraphCurveItem;
class LibRegistry;
class cPauseDetector;

// What the pause settings page edits; lengths in ms, the threshold a fraction.
struct PauseSettings {
  int mode = 1;  // 0 fixed threshold, 1 automatic
  float threshold = 0.4f;
  float minSignalMs = 50;
  float minPauseMs = 200;
  float frameMs = 10;  // "Pause IntegrationTime": the analysis frame
  float overlapPercent = 0;
  int changed = 0;
};

struct MomelSettings {
  float windowMs = 300;
  float stepMs = 10;
  float reducedWindowMs = 200;
};

namespace prosody {

// One setting of a block: its profile key (null when the profile does not hold it), its document
// key, its member (a float, or an int when intMember is set), its default and the range its
// settings page accepts (equal ends: any value).
template <typename Block>
struct SettingRow {
  const char* profileKey;
  const char* documentKey;
  float Block::*floatMember;
  int Block::*intMember;
  float defaultValue;
  float minValue;
  float maxValue;
};

template <typename Block>
struct SettingTable {
  const SettingRow<Block>* rows;
  int count;
};

SettingTable<PitchParams> F0SettingRows();
SettingTable<MomelSettings> MomelSettingRows();
SettingTable<PauseSettings> PauseSettingRows();

// A row's value as a float, and the row set from one.
template <typename Block>
float GetSetting(const Block& block, const SettingRow<Block>& row) {
  return row.intMember ? static_cast<float>(block.*row.intMember) : block.*row.floatMember;
}
template <typename Block>
void SetSetting(Block& block, const SettingRow<Block>& row, float value) {
  if (row.intMember) block.*row.intMember = static_cast<int>(value);
  else block.*row.floatMember = value;
}
// The row of that member; null when the table has none.
template <typename Block, typename Member>
const SettingRow<Block>* FindSetting(SettingTable<Block> table, Member Block::*member) {
  for (int i = 0; i < table.count; ++i) {
    if constexpr (std::is_same_v<Member, int>) {
      if (table.rows[i].intMember == member) return &table.rows[i];
    } else {
      if (table.rows[i].floatMember == member) return &table.rows[i];
    }
  }
  return nullptr;
}
// Every row of the table at its default.
template <typename Block>
void ResetToDefaults(Block& block, SettingTable<Block> table) {
  for (int i = 0; i < table.count; ++i) SetSetting(block, table.rows[i], table.rows[i].defaultValue);
}

// The F0 detection defaults of the prosody program (the detector's own defaults differ).
void ResetF0Settings(PitchParams& settings);
void ResetMomelSettings(MomelSettings& settings);
// The pause settings from the application profile (section "Settings"), defaults where a key is
// missing; the changed flag cleared. Without a registry, the defaults.
void LoadPauseSettings(PauseSettings& settings, LibRegistry* registry);
// The six values into the profile, where LoadPauseSettings reads them back.
void SavePauseSettings(const PauseSettings& settings, LibRegistry& registry);
// The values of `chosen` that differ from the block's go into it; the block's changed flag is set
// when one did and cleared otherwise. Answers the flag.
int ApplyPauseSettings(PauseSettings& block, const PauseSettings& chosen);

// The melody targets a document stores: up to `count` keys "targ0", "targ1" ... each "time,F0"
// (ms, Hz), read through `lookup` (false for a missing key). The count is only what the file
// claims: the first missing key ends the list. A text that is not two finite numbers is left out,
// and so is a time outside (0, durationMs); the rest are sorted by time into `targets` (emptied
// first). Answers the number of targets kept.
using DocumentTextLookup = std::function<bool(const char* key, std::string* text)>;
unsigned ReadStoredTargets(int count, float durationMs, const DocumentTextLookup& lookup, DataCurve* targets);

// The band-pass that prepares the speech for F0 detection: 0.75 x the lowest F0 (at least 50 Hz)
// to 1.25 x the highest F0 (at least 100 Hz).
void F0BandLimits(const PitchParams& settings, float* lowCut, float* highCut);

// The pause channel's points after a detection: (k x hop ms + half a frame ms, state of frame k),
// leaving out the frames from the first whose centre plus one hop reaches the end of the
// sampleCount samples (the last frame's value is held to the end).
void PauseFrameCurve(const cPauseDetector& detector, int sampleCount, int rate, DataCurve* curve);

// The melody graph's curves, a few points where a point per sample would hold millions. A
// channel that holds values (the F0, one value per period): the first and last sample of every
// run of equal values, which lines join exactly as they join every sample.
std::unique_ptr<GraphCurveItem> HeldValuePoints(const DataSignal& channel);
// A smooth channel (the melody through its targets): its value every stepMs, at each target's
// time, where its turning points lie, and at its last sample.
std::unique_ptr<GraphCurveItem> StepPoints(const DataSignal& channel, float stepMs, const DataCurve* targets);

}  // namespace prosody
