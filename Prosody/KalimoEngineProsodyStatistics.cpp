// The results page of the prosody engine: the melody F0, the intensity and the pauses of the
// analysis zone, measured outside the pauses, and the prosogram's points (intensity against F0).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DspPause.h"
#include "DspUnitConv.h"
#include "GraphArray.h"
#include "GraphDistrib.h"
#include "GraphProsogram.h"
#include "GraphZone.h"
#include "KalimoEngineProsody.h"

namespace {

// Class steps of the distributions. The first two also give the upper bound of the mode shown in
// the tables, which is printed as a range one step wide.
constexpr unsigned kClassStepHz = 5;
constexpr unsigned kClassStepDb = 5;
constexpr unsigned kClassStepPauseMs = 100;
constexpr unsigned kClassWidthPercent = 100;
// Limits outside which a level or an F0 value is not shown or plotted. They also reject the
// extreme starting values of an empty minimum or maximum.
constexpr float kLowestDb = -120;
constexpr float kHighestDb = 120;
constexpr float kHighestF0 = 3000;

// "_" in cell (0, 0) and in every value cell.
void ClearTable(GraphArray* table) {
  if (table == nullptr) return;
  table->SetCell(0, 0, "_");
  for (int r = 1; r < table->GetRows(); ++r)
    for (int c = 1; c < table->GetColumns(); ++c) table->SetCell(r, c, "_");
}

// The analysis frames of the pause channel inside its speech segments. A segment's first and
// last frames hold part of the silence around it (a frame is speech once its level nears the
// speech's), and a level measured at a time may come from a window reaching into the next frame:
// a time counts when its frame and both neighbours read speech. The channel holds each frame's
// state from the frame's centre on.
class InteriorFrames {
 public:
  // If no valid frame layout results from the settings, hopMs_ stays 0 and Holds accepts every
  // time, leaving the pause channel's own value as the sole test.
  InteriorFrames(const DataSignal& pauses, const PauseSettings& settings) : pauses_(pauses) {
    int frame = 0, hop = 0;
    const int rate = static_cast<int>(pauses.GetSamplingRate());
    if (!PauseFrameSamples(settings.frameMs, settings.overlapPercent, rate, &frame, &hop)) return;
    // With frames of 512 samples and a hop of 256 at 16000 Hz, the hop is 16 ms and the reading
    // offset 16 + 8 = 24 ms. Frame 6 is then read at 120 ms, midway through the step from 112 to
    // 128 ms that holds its state.
    hopMs_ = hop * 1000.0 / rate;
    // Half a hop past the centre, safely inside the step that holds the frame's state.
    readMs_ = frame * 1000.0 / rate * 0.5 + hopMs_ * 0.5;
  }
  bool Holds(float t) const {
    if (!(hopMs_ > 0)) return true;
    // Continuing with a 16 ms hop, t = 100 falls in frame 6, so frames 5, 6 and 7 are read, at
    // 104, 120 and 136 ms. One pause among them excludes the time.
    const auto k = static_cast<long long>(std::floor(t / hopMs_));
    return IsSpeech(k - 1) && IsSpeech(k) && IsSpeech(k + 1);
  }

 private:
  // Frames beyond the channel's ends border no pause.
  bool IsSpeech(long long k) const {
    const double at = k * hopMs_ + readMs_;
    return k < 0 || at >= pauses_.GetDuration() || pauses_.GetValueAtTime(static_cast<float>(at)) == 0.0f;
  }
  // A reference, so the channel must outlive this object; BuildProsogramCurves uses it as a local.
  const DataSignal& pauses_;
  double hopMs_ = 0;
  double readMs_ = 0;
};

}  // namespace

// Samples the melody and the intensity every millisecond where there is speech, for all the later
// statistics. It must run again whenever the melody, the intensity or the pauses change. Both
// curves are replaced first, so a missing channel leaves them empty and not out of date.
void KalimoEngineProsody::BuildProsogramCurves() {
  melodyOutsidePauses_ = std::make_unique<DataCurve>();
  intensityOutsidePauses_ = std::make_unique<DataCurve>();
  if (!melody_ || pauses_ == nullptr || intensity_ == nullptr) return;
  // The shortest channel sets the limit, less 10 ms, so that no channel is read up to its very
  // end. A recording of 10 ms or less gives no points.
  const float end = std::fmin(melody_->GetDuration(), std::fmin(pauses_->GetDuration(), intensity_->GetDuration())) - 10;
  const InteriorFrames speech(*pauses_, pauseSettings_);
  for (float t = 0; t < end; t += 1) {
    if (pauses_->GetValueAtTime(t) != 0.0f || !speech.Holds(t)) continue;
    // Both curves receive a point at the same time, so their indexes and times match, which
    // ComputeProsogram relies on.
    melodyOutsidePauses_->AddPoint(t, melody_->GetValueAtTime(t), 1);
    intensityOutsidePauses_->AddPoint(t, intensity_->GetValueAtTime(t), 1);
  }
}

void KalimoEngineProsody::UpdateStatistics() {
  ++statisticsCount_;
  const GraphZone* zone = GetZone();
  if (zone == nullptr || speech_ == nullptr) {
    ClearF0Table();
    ClearIntensityTable();
    ClearPauseTable();
    return;
  }
  const float t0 = zone->GetX();
  // The zone can extend past the speech signal, since SetZoneFromPauses may end it at a longer
  // pause channel. The end is cut to the speech's duration.
  const float t1 = std::fmin(zone->GetX() + zone->GetWidth(), speech_->GetDuration());
  ComputeF0Statistics(t0, t1);
  ComputeIntensityStatistics(t0, t1);
  // Comes after the F0 statistics because the prosogram copies the horizontal scale that the F0
  // distribution has by then.
  ComputeProsogram(t0, t1);
  ComputePauseStatistics(t0, t1);
}

void KalimoEngineProsody::ClearF0Table() { ClearTable(GetF0Table()); }
void KalimoEngineProsody::ClearIntensityTable() { ClearTable(GetIntensityTable()); }
void KalimoEngineProsody::ClearPauseTable() { ClearTable(GetPauseTable()); }

// Times arrive in milliseconds and are shown in seconds: 1500 and 4200 give "[1.5 ; 4.2 s]".
// ClearTable resets this cell, so it must be written after clearing.
void KalimoEngineProsody::SetZoneCell(GraphArray* table, float t0, float t1) {
  const std::string zone = Text(2811);
  table->SetCell(0, 0, "%s [%.1f ; %.1f s]", zone.c_str(), static_cast<double>(t0) / 1000,
                 static_cast<double>(t1) / 1000);
}

void KalimoEngineProsody::ComputeF0Statistics(float t0, float t1) {
  if (!melodyOutsidePauses_) return;
  // Without a distribution graph these starting values fail every test below, and the cells keep
  // their "_".
  float mean = 0, deviation = 0, minimum = FLT_MAX, maximum = -FLT_MAX;
  double mode = 0;
  if (GraphDistrib* distribution = GetF0Distribution()) {
    distribution->SetCurve(melodyOutsidePauses_.get(), FourCC("f0  "), t0, t1, kClassStepHz, kClassWidthPercent);
    mean = distribution->GetMean();
    deviation = distribution->GetStandardDeviation();
    mode = distribution->GetMode();
    minimum = distribution->GetMinimum();
    maximum = distribution->GetMaximum();
  }
  // The deviation as a percentage of the mean: 20 Hz around 200 Hz gives 10 %. A zero mean would
  // divide by zero and yields 0, which leaves the row unfilled.
  const float variation = mean > 0 ? 100 * deviation / mean : 0;
  GraphArray* table = GetF0Table();
  if (table == nullptr) return;
  ClearF0Table();
  SetZoneCell(table, t0, t1);
  // noteNames_ must exist before this point, as it is used without a test.
  cUnitConverter& notes = *noteNames_;
  const auto semitones = [&](float hz) { return static_cast<double>(notes.Convert(hz)); };
  if (mean > 0) {
    table->SetCell(1, 1, "%.1f Hz", static_cast<double>(mean));
    table->SetCell(1, 2, "%s", notes.GetNoteName(mean));
  }
  if (mode > 0) {
    table->SetCell(2, 1, "[%.1f %.1f] Hz", mode, mode + kClassStepHz);
    // The note is taken near the middle of the 5 Hz class: a mode of 120 is shown as [120.0 125.0]
    // and named after 122 Hz.
    table->SetCell(2, 2, "%s", notes.GetNoteName(static_cast<float>(mode + 2)));
  }
  if (deviation > 0) {
    table->SetCell(3, 1, "%.1f Hz", static_cast<double>(deviation));
    // An interval in hertz has no fixed musical size, so it is converted at its place: the
    // difference between the converted mean plus deviation and the converted mean. The range in
    // row 7 is treated the same way, from minimum to maximum.
    table->SetCell(3, 2, "%.1f", semitones(mean + deviation) - semitones(mean));
  }
  if (variation > 0) {
    table->SetCell(4, 1, "%.1f %%", static_cast<double>(variation));
    table->SetCell(4, 2, ".");
  }
  if (minimum < kHighestF0) {
    table->SetCell(5, 1, "%.1f Hz", static_cast<double>(minimum));
    table->SetCell(5, 2, "%s", notes.GetNoteName(minimum));
  }
  if (maximum > 0) {
    table->SetCell(6, 1, "%.1f Hz", static_cast<double>(maximum));
    table->SetCell(6, 2, "%s", notes.GetNoteName(maximum));
  }
  const float range = maximum - minimum;
  if (range > 0 && range < kHighestF0) {
    table->SetCell(7, 1, "%.1f Hz", static_cast<double>(range));
    table->SetCell(7, 2, "%.1f", semitones(maximum) - semitones(minimum));
  }
}

void KalimoEngineProsody::ComputeIntensityStatistics(float t0, float t1) {
  if (!intensityOutsidePauses_) return;
  // A local distribution used just for its figures; the intensity has no distribution graph on the
  // page, where the prosogram takes that cell.
  GraphDistrib distribution;
  distribution.SetCurve(intensityOutsidePauses_.get(), FourCC("int "), t0, t1, kClassStepDb, kClassWidthPercent);
  GraphArray* table = GetIntensityTable();
  if (table == nullptr) return;
  ClearIntensityTable();
  SetZoneCell(table, t0, t1);
  // A zone without speech outside the pauses has no intensity to show: its cells keep "_"
  // rather than the zero statistics of an empty distribution.
  if (distribution.GetValueCount() == 0) return;
  const float mean = distribution.GetMean(), deviation = distribution.GetStandardDeviation();
  const double mode = distribution.GetMode();
  const float minimum = distribution.GetMinimum(), maximum = distribution.GetMaximum();
  // Levels in dB can be zero or negative, so the tests compare with kLowestDb where the F0 table
  // compares with 0.
  if (mean > kLowestDb) table->SetCell(1, 1, "%.1f dB", static_cast<double>(mean));
  if (mode > kLowestDb) table->SetCell(2, 1, "[%.1f %.1f] dB", mode, mode + kClassStepDb);
  if (deviation > 0) table->SetCell(3, 1, "%.1f dB", static_cast<double>(deviation));
  if (minimum > kLowestDb && minimum < kHighestDb) table->SetCell(4, 1, "%.1f dB", static_cast<double>(minimum));
  if (maximum > kLowestDb && maximum < kHighestDb) table->SetCell(5, 1, "%.1f dB", static_cast<double>(maximum));
  if (maximum - minimum > 0) table->SetCell(6, 1, "%.1f dB", static_cast<double>(maximum - minimum));
}

// Pairs the F0 and the level of each moment in the zone, both ends included, as one point with F0
// across and level upwards. Time is dropped, and pairs outside the plausible limits are left out.
void KalimoEngineProsody::ComputeProsogram(float t0, float t1) {
  prosogram_ = std::make_unique<DataCurve>();
  if (!melodyOutsidePauses_ || !intensityOutsidePauses_) return;
  const unsigned n = std::min(melodyOutsidePauses_->GetCount(), intensityOutsidePauses_->GetCount());
  for (unsigned i = 0; i < n; ++i) {
    const float t = melodyOutsidePauses_->GetX(i);
    if (t < t0 || t > t1) continue;
    const float f = melodyOutsidePauses_->GetYAtX(t), level = intensityOutsidePauses_->GetYAtX(t);
    if (f >= 0 && f <= kHighestF0 && level >= kLowestDb && level <= kHighestDb) prosogram_->AddPoint(f, level, 0);
  }
  GraphProsogram* graph = GetProsogramGraph();
  if (graph == nullptr) return;
  graph->SetProsogramCurve(prosogram_.get());
  // Both graphs show the same F0 span.
  if (const GraphDistrib* distribution = GetF0Distribution()) {
    int unit = 0;
    float x0 = 0, x1 = 0;
    distribution->GetHorizontalScale(unit, x0, x1);
    graph->SetFrequencyScale(x0, x1);
  }
}

void KalimoEngineProsody::ComputePauseStatistics(float t0, float t1) {
  cPauseStatistics* statistics = pauseStatistics_.get();
  if (statistics == nullptr || statistics->IsNotValid()) return;
  // Compute must come before the getters below, which return the figures for this zone.
  statistics->Compute(t0, t1);
  GraphArray* table = GetPauseTable();
  if (table != nullptr) {
    ClearPauseTable();
    SetZoneCell(table, t0, t1);
    const double pause = statistics->GetPauseDuration(), speech = statistics->GetSignalDuration();
    const double span = statistics->GetSpanLength();
    const int pauses = statistics->GetPauseCount(), segments = statistics->GetSignalCount();
    table->SetCell(1, 1, "%.3f", pause / 1000);
    table->SetCell(1, 2, "%.3f", speech / 1000);
    table->SetCell(1, 3, "%.3f", span / 1000);
    table->SetCell(2, 1, "%.1f %%", static_cast<double>(statistics->GetPausePercent()));
    table->SetCell(2, 2, "%.1f %%", static_cast<double>(statistics->GetSignalPercent()));
    table->SetCell(2, 3, "100 %%");
    table->SetCell(3, 1, "%d", pauses);
    table->SetCell(3, 2, "%d", segments);
    table->SetCell(3, 3, "%d", pauses + segments);
    // Mean lengths in seconds: three pauses totalling 1500 ms give 1500 / 3000 = 0.500. The counts
    // are tested first to avoid dividing by zero, and a mean without segments keeps its "_".
    if (pauses > 0) table->SetCell(4, 1, "%.3f", pause / (pauses * 1000.0));
    if (segments > 0) table->SetCell(4, 2, "%.3f", speech / (segments * 1000.0));
    if (pauses + segments > 0) table->SetCell(4, 3, "%.3f", span / ((pauses + segments) * 1000.0));
  }
  GraphDistrib* distribution = GetPauseDistribution();
  DataCurve* durations = statistics->GetPauseDurations();
  if (distribution == nullptr || durations == nullptr) return;
  float low = 0, high = 5000;
  // With at least one pause, the limits passed to the distribution come from the statistics;
  // otherwise the 0 to 5000 defaults stand.
  if (durations->GetCount() > 0) statistics->GetSpan(&low, &high);
  distribution->SetCurve(durations, FourCC("paus"), low, high, kClassStepPauseMs, kClassWidthPercent);
  // Without a pause there is no longest one to end the axis at: it keeps its 5 s.
  const float top =
      distribution->GetValueCount() > 0 ? std::trunc(distribution->GetMaximum() / 100) * 100 + 200 : 5000.0f;
  // The top is the longest pause cut down to a whole 100 ms, plus 200: 1340 ms gives 1300 + 200 =
  // 1500. The longest pause thus stays between 100 and 200 ms clear of the edge.
  distribution->SetHorizontalScale("ms ", 0, top);
}
