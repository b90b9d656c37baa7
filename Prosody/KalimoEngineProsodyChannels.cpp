// The derived channels of a prosody document: F0 (two-channel detection on the speech and a
// band-passed copy), the melody through its MOMEL targets, the relative intensity and the
// pauses.
#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "DataF0Signal.h"
#include "DspFiltering.h"
#include "DspPause.h"
#include "DspPitch.h"
#include "KalimoEngineProsody.h"
#include "MathIntensity.h"
#include "ProsodyMelody.h"
#include "Trace.h"

namespace {

constexpr float kIntensityWindowMs = 10.0f;

// A fully unvoiced run ends with a record of length 0: it holds no period to model.
bool HasVoicedPeriod(const PitchPeriod* records, int count) {
  for (int i = 0; i < count; ++i)
    if (records[i].f0 > 0 && records[i].end > records[i].start) return true;
  return false;
}

// A derived channel carries the speech's acquisition descriptor and no information texts.
void DressAsDerived(DataSignal& channel, const DataSignal& speech) {
  const AcqDescriptor& a = speech.GetAcq();
  channel.SetAcqDescriptor(a.recorderWord1, a.recorderWord2, a.channels, a.sampleCount, a.samplingRate,
                           a.bitsPerSample);
  channel.SetInfo("", "");
}

}  // namespace

std::unique_ptr<DataSignal> KalimoEngineProsody::DerivedChannel(FOURCC type, const DataCurve& curve) const {
  if (speech_ == nullptr || curve.GetCount() == 0) return nullptr;
  auto channel = std::make_unique<DataSignal>(type, speech_->GetSamplingRate(), speech_->GetDuration(), &curve, 0);
  if (!channel->IsValid()) return nullptr;
  DressAsDerived(*channel, *speech_);
  return channel;
}

void KalimoEngineProsody::RemoveChannel(DataSignal** current, int* id) {
  if (*current != nullptr) {
    // A channel of the recording has no id of the engine's yet: it is found in the document.
    const int known = *id >= 0 ? *id : FindSignalId(*current);
    if (known >= 0) RemoveSignal(known);
  }
  *current = nullptr;
  *id = -1;
}

int KalimoEngineProsody::ReplaceChannel(std::unique_ptr<DataSignal> channel, DataSignal** current, int* id) {
  RemoveChannel(current, id);
  if (!channel) return -1;
  const int added = AddSignal("", channel.get());
  if (added < 0) return -1;  // the refused channel is dropped with `channel`
  *current = channel.release();
  *id = added;
  return 0;
}

int KalimoEngineProsody::ComputeF0AndMelody(int rebuildGraph) {
  if (speech_ == nullptr) return -1;
  if (computeF0_) ComputeF0();
  if (f0_ != nullptr && computeMelody_) ComputeMelody();
  melody_.reset();
  if (targets_ && targets_->GetCount() > 0) {
    melody_ = std::make_unique<DataSignal>(FourCC("f0  "), speech_->GetSamplingRate(), speech_->GetDuration(),
                                           targets_.get(), 2);
    if (!melody_->IsValid()) melody_.reset();
  }
  // The melody graph shows the channels just replaced: rebuilt on them, or dropped.
  if (rebuildGraph) BuildMelodyGraph();
  return 0;
}

int KalimoEngineProsody::ComputeF0() {
  if (speech_ == nullptr || speech_->GetData() == nullptr) return -1;
  const int n = static_cast<int>(speech_->GetSampleCount());
  const int rate = static_cast<int>(speech_->GetSamplingRate());
  std::vector<short> filtered;
  if (!torvi::dsp::TryResize(filtered, static_cast<std::size_t>(n))) {
    torvi::TraceText("signalFiltering : NULL destination pointer");
    return -1;
  }
  float lowCut = 0, highCut = 0;
  prosody::F0BandLimits(f0Settings_, &lowCut, &highCut);
  Filterng filter;
  // A band the filter refuses (above half the rate) would leave a silent copy and no voicing.
  if (filter.BilinearFilter(lowCut, highCut, static_cast<float>(rate), n, speech_->GetData(), filtered.data(), 2, 3,
                            4) != 0) {
    return -1;
  }
  int result = -1;
  {
    cPitchDetector detector(rate, n, speech_->GetData(), rate, n, filtered.data(), 0, 1, 0, 1);
    if (detector.IsNotValid()) return -1;
    detector.SetVxMode(1);
    detector.SetVoicingWeights(f0Settings_.zcrWeight, f0Settings_.energyWeight);
    detector.SetDetectionMode(1);
    detector.SetMedianSize(3);
    detector.SetGrainSize(1);
    detector.SetPitchLimits(f0Settings_.f0Min, f0Settings_.f0Max);
    const int run = detector.Run();
    FreePitchPeriods();
    if (run == 0 && HasVoicedPeriod(detector.GetResults(), detector.GetResultCount())) {
      periods_.assign(detector.GetResults(), detector.GetResults() + detector.GetResultCount());
      result = 0;
    }
  }
  filtered = {};
  BuildF0Signal(1);
  return result;
}

int KalimoEngineProsody::TakePitchPeriods(int keepCurrentCopy) {
  if (!keepCurrentCopy) {
    FreePitchPeriods();
    int count = 0;
    const PitchPeriod* records = f0_ != nullptr ? f0_->GetPitchPeriods(&count) : nullptr;
    if (records != nullptr && count > 0) periods_.assign(records, records + count);
  }
  StepFromPeriods();
  return 0;
}

int KalimoEngineProsody::FreePitchPeriods() {
  periods_.clear();
  periods_.shrink_to_fit();
  return 0;
}

int KalimoEngineProsody::BuildF0Signal(int periodsAlreadyTaken) {
  TakePitchPeriods(periodsAlreadyTaken);
  RemoveChannel(&f0_, &f0Id_);
  if (periods_.empty()) {
    // No F0, no melody: targets of an earlier F0 no longer belong to this document.
    targets_.reset();
    return 0;
  }
  if (speech_ == nullptr) return -1;
  std::unique_ptr<DataSignal> f0 = F0SignalFromPeriods(periods_.data(), static_cast<int>(periods_.size()),
                                                       speech_->GetSamplingRate(), speech_->GetDuration());
  if (f0 && f0->IsValid()) DressAsDerived(*f0, *speech_);
  else f0.reset();
  const int result = ReplaceChannel(std::move(f0), &f0_, &f0Id_);
  if (result == 0) computeMelody_ = true;
  return result;
}

int KalimoEngineProsody::ComputeMelody() {
  if (speech_ == nullptr || f0_ == nullptr) return -1;
  computeMelody_ = false;
  // MOMEL takes one period per step, the step read from the second period.
  if (periods_.size() < 2) return 0;
  momel_.windowMs = 30 * momel_.stepMs;
  momel_.reducedWindowMs = 20 * momel_.stepMs;
  // The targets follow the F0 found: MOMEL's one target per stretch of similar candidates loses
  // glides (the half-parabolas between their two end targets) and merges level tones apart.
  const std::vector<MomelPoint> points =
      prosody::MelodyTargets(periods_.data(), static_cast<int>(periods_.size()), momel_.stepMs);
  auto targets = std::make_unique<DataCurve>();
  const float duration = speech_->GetDuration();
  for (const MomelPoint& p : points)
    if (p.x > 0 && p.x < duration) targets->AddPoint(p.x, p.y, 1);
  targets_ = std::move(targets);
  return 0;
}

int KalimoEngineProsody::ComputeIntensity() {
  if (speech_ == nullptr) return -1;
  computeIntensity_ = false;
  MathIntensity level(speech_, kIntensityWindowMs, 1);
  level.ComputeAll();
  level.RemoveMean();
  std::unique_ptr<DataCurve> curve(level.TakeCurve());
  if (!curve) return -1;
  std::unique_ptr<DataSignal> channel = DerivedChannel(FourCC("int "), *curve);
  // Levels around their mean: relative, and stored so.
  if (channel) channel->SetIntensityUncalibrated(true);
  return ReplaceChannel(std::move(channel), &intensity_, &intensityId_);
}

int KalimoEngineProsody::DetectPauses() {
  if (speech_ == nullptr || speech_->GetData() == nullptr) return -1;
  computePauses_ = false;
  const int n = static_cast<int>(speech_->GetSampleCount());
  const int rate = static_cast<int>(speech_->GetSamplingRate());
  std::unique_ptr<cPauseDetector> detector(new (std::nothrow) cPauseDetector(rate, n, speech_->GetData()));
  if (!detector) {
    torvi::TraceText("Pause : N.E.M.");
    return -1;
  }
  if (detector->IsNotValid()) {
    torvi::TraceText("Pause : incorrect parameters");
    return -1;
  }
  const PauseSettings& s = pauseSettings_;
  if (detector->SetDetectionMode(s.mode) < 0 || detector->SetThreshold(s.threshold) < 0 ||
      detector->SetMinSignalLength(s.minSignalMs) < 0 || detector->SetMinPauseLength(s.minPauseMs) < 0 ||
      detector->SetAnalysisFrame(s.frameMs, s.overlapPercent) < 0) {
    return -1;
  }
  // The F0 found tells the soft part of a swelling voice from silence.
  if (!periods_.empty()) {
    detector->SetVoicing([this](double ms) {
      const auto after = std::upper_bound(periods_.begin(), periods_.end(), ms,
                                          [](double t, const PitchPeriod& p) { return t < p.start; });
      if (after == periods_.begin()) return false;
      const PitchPeriod& p = *std::prev(after);
      return p.f0 > 0 && ms < p.end;
    });
  }
  int result = detector->Run();
  if (result != 0) return result;
  // The document stores the threshold actually used (in automatic mode, the one found).
  pauseSettings_.threshold = detector->GetThreshold();
  DataCurve curve;
  prosody::PauseFrameCurve(*detector, n, rate, &curve);
  // The statistics borrow the old channel, which goes now.
  pauseStatistics_.reset();
  return ReplaceChannel(DerivedChannel(FourCC("paus"), curve), &pauses_, &pausesId_);
}
