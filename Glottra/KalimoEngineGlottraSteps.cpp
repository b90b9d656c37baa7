// The computations of the EGG program's engine: F0 from the EGG, the closed quotient, the
// automatic zone from the pauses of the speech and the results of the zone.
#include <algorithm>
#include <cmath>

#include "DataCurve.h"
#include "DisplayManager.h"
#include "DspEggParam.h"
#include "DspPause.h"
#include "DspPitchJit.h"
#include "GlottraMeasures.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "GraphEggTicked.h"
#include "GraphZone.h"
#include "KalimoEngineGlottra.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

// Half the width of the F0 scatterplot's axes, percent of their middle (20 when not set).
float ScatterWidth(const DistribSettings& plot) { return plot.width != 0 ? static_cast<float>(plot.width) : 20.0f; }

// Gives a percentage, so a deviation of 5 on a mean of 200 yields 2.5. An undefined operand or a
// zero mean yields kUndefinedMeasure, which keeps an infinity or a meaningless quotient out of the
// tables.
double Ratio(double numerator, double denominator) {
  if (!IsDefined(numerator) || !IsDefined(denominator) || denominator == 0) return kUndefinedMeasure;
  return numerator / denominator * 100;
}

// A negative setting becomes 0 here; a plain cast would wrap it to a huge unsigned width.
unsigned Unsigned(int value) { return value > 0 ? static_cast<unsigned>(value) : 0u; }
// A class step of 0 read from the profile would leave a distribution without classes.
unsigned Step(int value) { return value > 0 ? static_cast<unsigned>(value) : 1u; }

}  // namespace

// ---- F0 ----

void KalimoEngineGlottra::F0Step() {
  if (f0_ == nullptr) {
    ComputeF0FromEgg();
    return;
  }
  bool recompute = false;
  // An F0 the EGG gave is kept; another one is offered for recomputation, except when printing,
  // where no one is there to answer and the recorded F0 stays as with No.
  if ((f0_->GetPitchSource() & 2) == 0 && egg_ != nullptr && !IsUnattended()) {
    recompute = torvi::ShowUserMessage(Text(20001), appTitle_, torvi::MB_YESNO | torvi::MB_ICONQUESTION) ==
                torvi::IDYES;
  }
  if (recompute) {
    // ComputeF0FromEgg sets f0Recomputed_ when it replaces the periods, which makes the next
    // ClosedQuotientStep measure the cycles anew. Keeping the stored F0 below leaves that flag
    // alone, so stored cycles can still be reused.
    ComputeF0FromEgg();
    return;
  }
  int count = 0;
  // The periods are copied out of the signal because periods_ is read long after this step, while
  // f0_ itself may be removed by a later computation.
  const PitchPeriod* periods = f0_->GetPitchPeriods(&count);
  periods_.clear();
  if (periods != nullptr && count > 0) periods_.assign(periods, periods + count);
  BuildJitter(false);
}

// jitter_ borrows the storage of measurePeriods_, so it is destroyed before the vector is cleared
// and made again only once the vector has its final content. Without periods or wave samples
// jitter_ stays null, and ComputeResults then does nothing.
void KalimoEngineGlottra::BuildJitter(bool fromClosings) {
  jitter_.reset();
  measurePeriods_.clear();
  if (fromClosings && egg_ != nullptr)
    measurePeriods_ = ClosingEdgePeriods(*egg_, cycles_.data(), static_cast<int>(cycles_.size()), settings_.level);
  // The periods are read as marked: the contact signal's closing edges and peaks are sharp and
  // carry neither breath noise nor formants, so their boundaries err by a small part of a sample
  // and the speech marking's own error (PerturbationOfVoice) has nothing to take out of them.
  // Until the closed quotient is known, and where it measures no cycle, the F0 periods serve.
  if (measurePeriods_.empty()) measurePeriods_ = periods_;
  if (measurePeriods_.empty() || wave_ == nullptr || wave_->GetData() == nullptr) return;
  jitter_ = std::make_unique<cPitchJitter>(static_cast<int>(measurePeriods_.size()), measurePeriods_.data(),
                                           wave_->GetSampleCount(), wave_->GetSamplingRate(), wave_->GetData());
}

void KalimoEngineGlottra::ComputeF0FromEgg() {
  if (egg_ == nullptr) return;
  // A detector that cannot be made leaves the periods as they were: told apart by a marker record.
  const PitchPeriod marker{-1.0f, -1.0f, -1.0f};
  std::vector<PitchPeriod> periods(1, marker);
  // The former f0_ is an argument here, so it has to exist until this call is over; its removal
  // comes further down.
  const int result = ComputeEggF0Periods(*egg_, f0_, &periods);
  // An error with the marker still in place means nothing was detected, and the old F0 stays
  // untouched. An error after the vector was changed falls through: periods_ becomes empty, and
  // the old signal is removed without a successor.
  if (result != 0 && periods.size() == 1 && periods[0].start == marker.start && periods[0].f0 == marker.f0) return;
  ++f0Count_;
  jitter_.reset();
  periods_ = result == 0 ? std::move(periods) : std::vector<PitchPeriod>();

  // The row's graph goes first, so that no graph is left drawing a signal that has been removed.
  RemoveSignalGraph(GlottraSettings::kF0);
  RemoveDerivedSignal(FourCC("f0  "), &f0Id_);
  f0_ = nullptr;
  if (!periods_.empty()) {
    std::unique_ptr<DataSignal> f0 = MakeEggF0Signal(*egg_, periods_.data(), static_cast<int>(periods_.size()));
    if (f0) {
      DataSignal* signal = f0.get();
      // Ownership passes on only when AddSignal returns an id of 0 or more. Otherwise the
      // unique_ptr deletes the signal, and f0_ stays null although periods_ is filled.
      const int id = AddSignal("f0", signal);
      if (id >= 0) {
        f0.release();
        f0_ = signal;
        f0Id_ = id;
        if (!opening_) ShowSignalRow(GlottraSettings::kF0);
      }
    }
  }
  BuildJitter(false);
  // Set even when no period was found: an eggParam_ built on the former periods must not be used
  // again. ClosedQuotientStep reads the flag and clears it.
  f0Recomputed_ = true;
  MarkModified();
}

// An id below 0 means the signal's id is not known yet, so it is looked up by its code. The id
// ends at -1 in either case, ready for the signal that replaces it.
void KalimoEngineGlottra::RemoveDerivedSignal(FOURCC code, int* id) {
  if (*id < 0) *id = FindSignalId(code);
  if (*id >= 0) RemoveSignal(*id);
  *id = -1;
}

void KalimoEngineGlottra::OnCommand5204() {
  if (egg_ == nullptr) return;
  if (torvi::ShowUserMessage(Text(20001), appTitle_, torvi::MB_YESNO | torvi::MB_ICONQUESTION) != torvi::IDYES)
    return;
  // F0 comes first because the closed quotient is measured on its periods. The stamp then starts
  // the results delay again, so the zone is evaluated after both are renewed.
  ComputeF0FromEgg();
  ClosedQuotientStep();
  resultsDue_.Stamp();
  MarkModified();
}

// ---- closed quotient ----

void KalimoEngineGlottra::ClosedQuotientStep() {
  // Chooses between measuring and reusing. New F0 periods force a measurement, even if the
  // document holds cycles; otherwise stored cycles are taken over as they are, and only their
  // absence leads to a computation.
  int count = 0;
  const EggCycle* stored = cq_ != nullptr ? cq_->GetEggCycles(&count) : nullptr;
  if (f0Recomputed_) {
    // The parameter object was built from the former periods; dropping it makes
    // ComputeClosedQuotient build one from the present periods_.
    eggParam_.reset();
    f0Recomputed_ = false;
    ComputeClosedQuotient();
  } else if (cq_ != nullptr && stored != nullptr && count > 0) {
    cycles_.assign(stored, stored + count);
    if (eggGraph_ != nullptr) eggGraph_->SetTicks(count, cycles_.data());
    BuildJitter(true);
  } else {
    ComputeClosedQuotient();
  }
}

void KalimoEngineGlottra::ComputeClosedQuotient() {
  if (egg_ == nullptr) return;
  // The object is kept between calls, so measuring again at another criterion level does not build
  // it anew. Without F0 periods it is made from the EGG and two numeric limits instead. If it
  // proves invalid it is dropped, the previous cycles and signal stay, and the next call tries
  // again.
  if (!eggParam_) {
    eggParam_ = periods_.empty()
                    ? std::make_unique<cEggParam>(egg_, 50.0f, 1000.0f)
                    : std::make_unique<cEggParam>(egg_, static_cast<int>(periods_.size()), periods_.data());
    if (eggParam_->IsNotValid()) {
      eggParam_.reset();
      return;
    }
  }
  ++cqCount_;
  const int result = eggParam_->ComputeClosedQuotient(settings_.level);
  // After a failed measurement cycles_ stays empty, and the rest follows from that: the ticks are
  // cleared, the jitter object falls back to the F0 periods, and the old signal is removed without
  // a new one.
  cycles_.clear();
  if (result == 0 && eggParam_->GetCycles() != nullptr)
    cycles_.assign(eggParam_->GetCycles(), eggParam_->GetCycles() + eggParam_->GetCycleCount());

  if (eggGraph_ != nullptr && Graph::IsRegistered(eggGraph_))
    eggGraph_->SetTicks(static_cast<int>(cycles_.size()), cycles_.empty() ? nullptr : cycles_.data());
  // Has to follow the filling of cycles_, from which the closing-edge periods are derived.
  BuildJitter(true);
  RemoveSignalGraph(GlottraSettings::kClosedQuotient);
  RemoveDerivedSignal(FourCC("eggw"), &cqId_);
  cq_ = nullptr;
  if (!cycles_.empty()) {
    std::unique_ptr<DataSignal> cq = MakeClosedQuotientSignal(*egg_, cycles_.data(), static_cast<int>(cycles_.size()));
    if (cq) {
      DataSignal* signal = cq.get();
      const int id = AddSignal("cq", signal);
      if (id >= 0) {
        cq.release();
        cq_ = signal;
        cqId_ = id;
        if (!opening_) ShowSignalRow(GlottraSettings::kClosedQuotient);
      }
    }
  }
  MarkModified();
}

// ---- automatic zone ----

void KalimoEngineGlottra::OnCommand5200() {
  if (wave_ == nullptr) return;
  const float duration = wave_->GetDuration();
  // Both bounds at 0 mean that no detection has succeeded yet. A successful one stores a start of
  // at least 10 ms, so later calls skip the detector and reuse the stored bounds.
  if (autoStart_ == 0 && autoEnd_ == 0) {
    cPauseDetector detector(static_cast<int>(wave_->GetSamplingRate()), static_cast<int>(wave_->GetSampleCount()),
                            wave_->GetData());
    if (detector.IsNotValid()) {
      torvi::TraceText("Pause : incorrect parameters\n");
      return;
    }
    if (detector.Run() == 0 && detector.GetFrameStates() != nullptr && detector.GetFrameCount() > 0) {
      const int* states = detector.GetFrameStates();
      const float rate = static_cast<float>(wave_->GetSamplingRate());
      const float hop = static_cast<float>(detector.GetHopSamples()) * 1000.0f / rate;
      const float frame = static_cast<float>(detector.GetFrameSamples()) * 1000.0f / rate;
      // Drops frames at the end until the centre of the frame after the last kept one lies inside
      // the wave. With a hop of 10 ms, frames of 20 ms and a wave of 1000 ms, n falls to 98 and
      // the last kept centre is 980 ms.
      int n = detector.GetFrameCount();
      while (n > 0 && static_cast<float>(n) * hop + frame / 2 >= duration) --n;
      auto timeOf = [&](int i) { return static_cast<float>(i) * hop + frame / 2; };
      // A nonzero state is a pause. The start moves to the centre of the last leading pause frame:
      // with a 10 ms hop and 20 ms frames, pauses in frames 0 to 4 give 50 ms, stored below as 60.
      // A wave that begins in speech keeps 0 and is stored as 10.
      float start = 0;
      for (int i = 0; i < n - 1 && states[i] != 0; ++i) start = timeOf(i);
      // A wave that ends in speech passes no pause frame walking back: its zone ends with the
      // last frame kept.
      float end = n > 0 ? timeOf(n - 1) : 0;
      for (int i = n - 1; i > 0 && states[i] != 0; --i) end = timeOf(i);
      if (n > 0) {
        autoStart_ = start + 10;
        autoEnd_ = end - 10;
      }
    }
  }
  zone_.Delete();
  // The order test rejects a recording that is all pause: there the forward walk ends near the end
  // of the wave and the backward walk near its beginning, so start exceeds end. The former zone is
  // already deleted by then, and none replaces it.
  if (autoStart_ > 0 && autoEnd_ < duration && autoStart_ < autoEnd_) zone_.Make("", autoStart_, autoEnd_ - autoStart_);
  zone_.SetAutomatic(true);
  resultsDue_.Stamp();
  MarkModified();
}

// ---- results ----

void KalimoEngineGlottra::ComputeResults() {
  GraphZone* zone = zone_.Get();
  // Leaving here keeps results_ and the tables as they were.
  if (zone == nullptr || wave_ == nullptr || !jitter_) return;
  ++resultsCount_;
  GlottraResults r;
  const float z0 = zone->GetX();
  const float z1 = std::min(z0 + zone->GetWidth(), wave_->GetDuration());
  r.zoneStart = z0;
  r.zoneEnd = z1;
  for (double& v : r.egg) v = kUndefinedMeasure;
  for (double& v : r.intensity) v = kUndefinedMeasure;

  // The walks read the same periods as jitter_, so the distribution, the scatterplot and the
  // jitter figures describe the same cycles.
  r.walks = ComputeF0Walks(measurePeriods_.data(), static_cast<int>(measurePeriods_.size()), z0, z1,
                           ScatterWidth(settings_.f0Plot));
  if (f0Distrib_ != nullptr && Graph::IsRegistered(f0Distrib_)) {
    DataCurve points;
    for (const auto& [t, f] : r.walks.distribution) points.AddPoint(t, f, 1);
    f0Distrib_->SetCurve(&points, FourCC("f0  "), z0, z1, Step(settings_.f0Distrib.step),
                         Unsigned(settings_.f0Distrib.width));
    f0Distrib_->Invalidate(1);
    // The mode is read back from the graph's classes, so it depends on the class step and stays
    // undefined when the graph is absent or has no values.
    if (f0Distrib_->GetValueCount() > 0) r.egg[GlottraResults::kModeF0] = f0Distrib_->GetMode();
  }
  if (intensityDistrib_ != nullptr && Graph::IsRegistered(intensityDistrib_) && intensity_ != nullptr) {
    intensityDistrib_->SetSignal(intensity_, z0, z1, Step(settings_.intensityDistrib.step),
                                 Unsigned(settings_.intensityDistrib.width));
    intensityDistrib_->Invalidate(1);
    if (intensityDistrib_->GetValueCount() > 0) r.intensity[GlottraResults::kModeIntensity] = intensityDistrib_->GetMode();
  }

  r.egg[GlottraResults::kMeanF0] = jitter_->GetMeanF0(z0, z1);
  r.egg[GlottraResults::kStdDevF0] = jitter_->GetStdDevF0(z0, z1);
  r.egg[GlottraResults::kVariationF0] = Ratio(r.egg[GlottraResults::kStdDevF0], r.egg[GlottraResults::kMeanF0]);
  r.egg[GlottraResults::kJitterAbsolute] = jitter_->GetJitterAbsolute(z0, z1);
  r.egg[GlottraResults::kRap] = jitter_->GetRAP(z0, z1);
  r.egg[GlottraResults::kJitterFactor] = jitter_->GetJitterFactor(z0, z1);
  r.egg[GlottraResults::kJitterRatio] = jitter_->GetJitterRatio(z0, z1);
  double sum = 0;
  int measured = 0;
  for (const EggCycle& c : cycles_) {
    // A cycle belongs to the zone by its closing instant, strictly between the bounds, and counts
    // only with a positive F0. The mean gives each such cycle the same weight, whatever its
    // length.
    if (c.closing > z0 && c.closing < z1 && c.f0 > 0) {
      sum += c.closedQuotient;
      ++measured;
    }
  }
  if (measured > 0) r.egg[GlottraResults::kClosedQuotient] = sum / measured;
  r.intensity[GlottraResults::kMeanIntensity] = GetMeanIntensity(intensity_, z0, z1);
  r.intensity[GlottraResults::kStdDevIntensity] = GetStdDevIntensity(intensity_, z0, z1);
  r.intensity[GlottraResults::kVariationIntensity] =
      Ratio(r.intensity[GlottraResults::kStdDevIntensity], r.intensity[GlottraResults::kMeanIntensity]);

  if (scatter_ != nullptr && Graph::IsRegistered(scatter_)) {
    const float w = ScatterWidth(settings_.f0Plot);
    DataCurve points;
    for (const auto& [a, b] : r.walks.scatter) points.AddPoint(a, b, 0);
    scatter_->SetCurve(0, "Hz", "Hz", &points, 3, 1);
    // Both axes share one range. Without voiced periods they are centred on 100 Hz, from 80 to 120
    // with the default width of 20.
    const float low = r.walks.HasVoiced() ? r.walks.axisMin : 100 - w;
    const float high = r.walks.HasVoiced() ? r.walks.axisMax : 100 + w;
    scatter_->SetHorizontalScale("Hz", low, high);
    scatter_->SetVerticalScale("Hz", low, high);
    scatter_->Invalidate(1);
  }
  MeanSpectrum spectrum;
  r.spectrumComputed = ComputeMeanSpectrum(*wave_, z0, z1, kSpectrumFrame, &spectrum);
  if (r.spectrumComputed && spectrum_ != nullptr && Graph::IsRegistered(spectrum_)) {
    DataCurve points;
    for (const auto& [f, level] : spectrum.points) points.AddPoint(f, level, 1);
    spectrum_->SetCurve(0, "dB", "Hz", &points, 1, 1);
    spectrum_->SetHorizontalScale("Hz", 0, spectrum.maxHz);
    spectrum_->SetVerticalScale("dB", -10, 70);
    spectrum_->Invalidate(1);
  }
  // The results are gathered in a local and stored in one go, so getters see the previous set
  // until the new one is complete. ShowResults reads results_ and therefore has to come after.
  results_ = std::move(r);
  ShowResults();
}

void KalimoEngineGlottra::ShowResults() {
  const GlottraResults& r = results_;
  const std::string zone = Text(2811);
  // Both format lists are indexed by the row enums of GlottraResults, so a new or moved row needs
  // the same change here. Table row 0 holds the zone, which is why measure k goes to row k + 1.
  static const char* const eggFormats[GlottraResults::kEggRows] = {"%.2f Hz", "%.2f Hz", "%.2f Hz", "%.2f %%", "%.3f Hz",
                                                                   "%.4f",    "%.2f %%", "%.2f \x89", "%.3f"};
  static const char* const intensityFormats[GlottraResults::kIntensityRows] = {"%.2f dB", "%.0f dB", "%.2f dB",
                                                                               "%.2f %%"};
  if (eggTable_ != nullptr && Graph::IsRegistered(eggTable_)) {
    eggTable_->SetCell(0, 1, "%s [%.0f ; %.0f ms]", zone.c_str(), r.zoneStart, r.zoneEnd);
    for (int k = 0; k < GlottraResults::kEggRows; ++k)
      eggTable_->SetCell(k + 1, 1, "%s", FormatMeasure(eggFormats[k], r.egg[k]).c_str());
    eggTable_->Invalidate(1);
  }
  if (intensityTable_ != nullptr && Graph::IsRegistered(intensityTable_)) {
    intensityTable_->SetCell(0, 1, "%s [%.0f ; %.0f ms]", zone.c_str(), r.zoneStart, r.zoneEnd);
    for (int k = 0; k < GlottraResults::kIntensityRows; ++k)
      intensityTable_->SetCell(k + 1, 1, "%s", FormatMeasure(intensityFormats[k], r.intensity[k]).c_str());
    intensityTable_->Invalidate(1);
  }
}
