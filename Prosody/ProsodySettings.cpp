/*
 * Holds the defaults, keys and ranges of three settings blocks as rows of member pointers, and
 * turns channels, pause frames and stored text into curve points. Resetting, loading, saving and
 * applying settings all loop over those rows, so a new setting of a block is mainly a new row.
 * Members without a row, such as the pause block's changed flag, are handled by hand beside the
 * loops. The curve functions keep no state between calls: two fill a curve the caller passes, and
 * two build a new item that the caller owns.
 */
#include "ProsodySettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DspPause.h"
#include "GraphCurveItem.h"
#include "LibRegistry.h"

namespace prosody {

namespace {

// F0 detection: the frame step and frames per window are kept as the detector's own defaults;
// the voicing and detection modes are fixed. Only the four keyed values are stored.
const SettingRow<PitchParams> kF0Rows[] = {
    {nullptr, nullptr, nullptr, &PitchParams::VxMode, 1, 0, 0},
    {nullptr, "F0ZCRTHRSHOLD", &PitchParams::zcrWeight, nullptr, 0.5f, 0, 1},
    {nullptr, "F0NRJTHRSHOLD", &PitchParams::energyWeight, nullptr, 0.5f, 0, 1},
    {nullptr, nullptr, &PitchParams::frameStep, nullptr, 10, 0, 0},
    {nullptr, nullptr, nullptr, &PitchParams::detectionMode, 1, 0, 0},
    {nullptr, "F0LOWESTPITCH", &PitchParams::f0Min, nullptr, 75, 30, 3000},
    {nullptr, "F0HIGHESTPITCH", &PitchParams::f0Max, nullptr, 250, 30, 3000},
};

const SettingRow<MomelSettings> kMomelRows[] = {
    {nullptr, "MOMELWINSIZEMS", &MomelSettings::windowMs, nullptr, 300, 0, 0},
    {nullptr, "MOMELREDUCEDMS", &MomelSettings::reducedWindowMs, nullptr, 200, 0, 0},
    {nullptr, "MOMELSTEPMS", &MomelSettings::stepMs, nullptr, 10, 0, 0},
};

// The frame's lower bound lets through frames shorter than a sample; the page also refuses those
// at the recording's rate.
const SettingRow<PauseSettings> kPauseRows[] = {
    {"Pause PauseDetectionMode", "PAUSEMODE", nullptr, &PauseSettings::mode, 1, 0, 1},
    {"Pause GlobalThreshold", "PAUSETHRESHOLD", &PauseSettings::threshold, nullptr, 0.4f, 0, 1},
    {"Pause MinSignalLength", "PAUSEMINSIGNALLENGTHMS", &PauseSettings::minSignalMs, nullptr, 50, 1, 10000},
    {"Pause MinPauseLength", "PAUSEMINPAUSELENGTHMS", &PauseSettings::minPauseMs, nullptr, 200, 1, 10000},
    {"Pause IntegrationTime", "PAUSEWINSIZEMS", &PauseSettings::frameMs, nullptr, 10, 0.001f, 1000},
    {"Pause PercentOverlap", "PAUSEPERCENTOVERLAP", &PauseSettings::overlapPercent, nullptr, 0, 0, 99},
};

}  // namespace

// The count is taken from the array itself, so a row added to it is walked without any other edit
// here.
SettingTable<PitchParams> F0SettingRows() { return {kF0Rows, static_cast<int>(std::size(kF0Rows))}; }
SettingTable<MomelSettings> MomelSettingRows() { return {kMomelRows, static_cast<int>(std::size(kMomelRows))}; }
SettingTable<PauseSettings> PauseSettingRows() { return {kPauseRows, static_cast<int>(std::size(kPauseRows))}; }

void ResetF0Settings(PitchParams& settings) {
  // Starting from a fresh block also resets the members that no row mentions; the rows then
  // overwrite those whose defaults differ here.
  settings = PitchParams{};
  ResetToDefaults(settings, F0SettingRows());
  // No row covers this member, so it has to be set apart from the table, and after the block has
  // been replaced.
  settings.framesPerWindow = 3;
}

void ResetMomelSettings(MomelSettings& settings) { ResetToDefaults(settings, MomelSettingRows()); }

// Each pause row has a profile key, which lets this loop and the one in SavePauseSettings pass the
// key on without a null check. A row without one would need such a check in both.
void LoadPauseSettings(PauseSettings& settings, LibRegistry* registry) {
  const SettingTable<PauseSettings> table = PauseSettingRows();
  for (int i = 0; i < table.count; ++i) {
    const SettingRow<PauseSettings>& row = table.rows[i];
    float value = row.defaultValue;
    if (registry != nullptr) {
      value = row.intMember ? static_cast<float>(registry->GetProfileInt(row.profileKey, static_cast<int>(value)))
                            : registry->GetProfileFloat(row.profileKey, value);
    }
    SetSetting(settings, row, value);
  }
  // SetSetting leaves the flag alone, so without this line a flag raised before loading would
  // survive it.
  settings.changed = 0;
}

void SavePauseSettings(const PauseSettings& settings, LibRegistry& registry) {
  const SettingTable<PauseSettings> table = PauseSettingRows();
  for (int i = 0; i < table.count; ++i) {
    const SettingRow<PauseSettings>& row = table.rows[i];
    if (row.intMember) registry.WriteProfileInt(row.profileKey, settings.*row.intMember);
    else registry.WriteProfileFloat(row.profileKey, settings.*row.floatMember);
  }
}

int ApplyPauseSettings(PauseSettings& block, const PauseSettings& chosen) {
  const SettingTable<PauseSettings> table = PauseSettingRows();
  // The flag tells about this call only: applying the same values a second time finds no
  // difference and answers 0.
  block.changed = 0;
  for (int i = 0; i < table.count; ++i) {
    const float value = GetSetting(chosen, table.rows[i]);
    // The comparison is exact, and both sides come through GetSetting, so an int member is
    // compared as a float on either side.
    if (GetSetting(block, table.rows[i]) == value) continue;
    SetSetting(block, table.rows[i], value);
    block.changed = 1;
  }
  return block.changed;
}

void F0BandLimits(const PitchParams& settings, float* lowCut, float* highCut) {
  // With the default 75 and 250 Hz the band is 56.25 to 312.5 Hz. The floors take over when the
  // lowest F0 is under about 66.7 Hz or the highest under 80 Hz. Either pointer may be null.
  if (lowCut) *lowCut = std::max(0.75f * settings.f0Min, 50.0f);
  if (highCut) *highCut = std::max(1.25f * settings.f0Max, 100.0f);
}

void PauseFrameCurve(const cPauseDetector& detector, int sampleCount, int rate, DataCurve* curve) {
  if (curve == nullptr || rate <= 0) return;
  const double hopMs = detector.GetHopSamples() * 1000.0 / rate;
  const double halfFrameMs = detector.GetFrameSamples() * 1000.0 / rate * 0.5;
  const double durationMs = sampleCount * 1000.0 / rate;
  // The loop below tests the centre of frame number `frames`, one past the last one kept. With hop
  // and frame both 10 ms, 100 ms of signal and 10 frames, 105 is too late and 95 is not, so 9
  // frames stay and the last point lies at 85 ms.
  int frames = detector.GetFrameCount();
  while (frames > 0 && frames * hopMs + halfFrameMs >= durationMs) --frames;
  const int* states = detector.GetFrameStates();
  for (int k = 0; states != nullptr && k < frames; ++k)
    curve->AddPoint(static_cast<float>(k * hopMs + halfFrameMs), static_cast<float>(states[k]), 1);
}

std::unique_ptr<GraphCurveItem> HeldValuePoints(const DataSignal& channel) {
  auto points = std::make_unique<GraphCurveItem>();
  const unsigned n = channel.GetSampleCount();
  // Read as a point per sample reads them, so the values are the very same.
  const auto value = [&channel](unsigned i) { return channel.GetValueAtTime(channel.IndexToMs(i)); };
  // The loop looks one sample ahead and passes the value on, so no sample is read twice. The
  // starting 0 in previous is never decisive, because the first sample is kept whatever its value.
  float previous = 0, current = n > 0 ? value(0) : 0;
  for (unsigned i = 0; i < n; ++i) {
    const float next = i + 1 < n ? value(i + 1) : current;
    // The values 5 5 5 7 7 give points at samples 0, 2, 3 and 4: the end of one run and the start
    // of the next are both kept, so the jump stays one sample wide.
    if (i == 0 || i + 1 == n || current != previous || current != next) points->AddPoint(channel.IndexToMs(i), current, 0);
    previous = current;
    current = next;
  }
  return points;
}

std::unique_ptr<GraphCurveItem> StepPoints(const DataSignal& channel, float stepMs, const DataCurve* targets) {
  auto points = std::make_unique<GraphCurveItem>();
  const unsigned n = channel.GetSampleCount();
  if (n == 0) return points;
  const float last = channel.IndexToMs(n - 1);
  std::vector<float> times;
  // A step of zero or less would keep the loop below from ever reaching the end, so 10 ms stands
  // in for it.
  const double step = stepMs > 0 ? stepMs : 10.0;
  for (double t = 0; t < last; t += step) times.push_back(static_cast<float>(t));
  for (unsigned i = 0; targets != nullptr && i < targets->GetCount(); ++i)
    if (targets->GetX(i) >= 0 && targets->GetX(i) < last) times.push_back(targets->GetX(i));
  // Both loops above stop short of the last sample's time, so it is added once here, even when a
  // target lies exactly on it.
  times.push_back(last);
  std::sort(times.begin(), times.end());
  // A target that falls on a grid time would otherwise give two points at the same time. With a
  // step of 10, a target at 12 and the last sample at 25, the times are 0, 10, 12, 20 and 25.
  times.erase(std::unique(times.begin(), times.end()), times.end());
  points->SetCapacity(std::max(static_cast<unsigned>(times.size()), DataCurve::kInitialCapacity));
  for (const float t : times) points->AddPoint(t, channel.GetValueAtTime(t), 0);
  return points;
}

namespace {

// A number of a stored target: the whole text parsed (blanks before it allowed), finite.
bool ParseTargetNumber(const char* first, const char* last, float* value) {
  while (first < last && *first == ' ') ++first;
  // std::from_chars takes a minus sign but no plus, so a plus is stepped over here.
  if (first < last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, *value);
  // Text left after the number refuses the whole, a trailing blank included. The finite test is
  // needed because from_chars also reads "inf" and "nan".
  return error == std::errc() && end == last && std::isfinite(*value);
}

}  // namespace

unsigned ReadStoredTargets(int count, float durationMs, const DocumentTextLookup& lookup, DataCurve* targets) {
  if (targets == nullptr) return 0;
  targets->Reset();
  std::vector<std::pair<float, float>> points;
  std::string text;
  for (int i = 0; i < count; ++i) {
    text.clear();
    // Stopping at the first missing key also bounds the work when the count is far too large; a
    // malformed text further down skips only its own target.
    if (!lookup(("targ" + std::to_string(i)).c_str(), &text)) break;
    // The first comma divides the text, so "120, 95.5" reads as 120 ms and 95.5 Hz, while
    // "120,95,5" is dropped because its second part is not one number.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) continue;
    float time = 0, f0 = 0;
    const char* begin = text.data();
    if (!ParseTargetNumber(begin, begin + comma, &time) ||
        !ParseTargetNumber(begin + comma + 1, begin + text.size(), &f0))
      continue;
    if (time > 0 && time < durationMs) points.emplace_back(time, f0);
  }
  // Only the times are compared, and the stable sort keeps targets with equal times in the order
  // of their keys.
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [time, f0] : points) targets->AddPoint(time, f0, 1);
  return static_cast<unsigned>(points.size());
}

}  // namespace prosody
