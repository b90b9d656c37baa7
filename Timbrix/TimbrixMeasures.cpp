#include "TimbrixMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DataF0Signal.h"
#include "DspCutFundamental.h"
#include "DspCycleRefine.h"
#include "DspHnr.h"
#include "DspPitch.h"
#include "DspPitchJit.h"
#include "DspSigNoise.h"
#include "MathIntensity.h"

namespace {

constexpr double kUndefined = DBL_MAX;

// Whether the cycles marked over [s, e] ms are the voice's cycles at all: at most
// kMostStrayPairs of the voiced records that share a boundary and start in the span have periods
// more than 20 % apart, and as few of the cycles lie more than 20 % from the zone's median
// period: cycles cut in two, merged or skipped, or a run read at a multiple of F0, which the pairs
// see only where it starts. How far their boundaries may be off is the marking's own estimate
// (PerturbationOfVoice). *mixed tells that too many cycles lie far from the zone's period, which
// leaves even their mean F0 undefined.
constexpr double kMostStrayPairs = 0.05;

// Records on each side of the zone over which the uncertainty of its boundaries is read: those
// the whole-period match of its outer boundaries takes in.
constexpr int kUncertaintyMargin = 16;

bool CyclesWhole(const PitchPeriod* r, int count, float s, float e, bool* mixed) {
  *mixed = false;
  if (r == nullptr) return false;
  int stray = 0, pairs = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const PitchPeriod& a = r[i];
    const PitchPeriod& b = r[i + 1];
    if (!(a.f0 > 0) || !(b.f0 > 0) || a.end != b.start || a.start < s || b.start > e) continue;
    ++pairs;
    if (std::fabs(a.f0 / b.f0 - 1) > 0.2) ++stray;
  }
  if (pairs == 0) return true;
  std::vector<double> periods;
  for (int i = 0; i < count; ++i)
    if (r[i].f0 > 0 && r[i].start >= s && r[i].start <= e) periods.push_back(r[i].end - r[i].start);
  int astray = 0;
  if (!periods.empty()) {
    std::vector<double> sorted = periods;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    for (const double p : periods) astray += std::fabs(p / *middle - 1) > 0.2 ? 1 : 0;
  }
  *mixed = astray > kMostStrayPairs * static_cast<double>(periods.size());
  return stray <= kMostStrayPairs * static_cast<double>(pairs) && !*mixed;
}

// A ratio of two measures, undefined when either is or the divisor is 0.
double Ratio(double numerator, double denominator, double factor) {
  if (!IsDefined(numerator) || !IsDefined(denominator) || denominator == 0) return kUndefined;
  return numerator / denominator * factor;
}

}  // namespace

const TimbrixRowFormat kF0Table[kF0Rows] = {
    {"Mean F0 ", "%.2f Hz", -1},          {"Std.dev. F0", "%.2f Hz", -1},
    {"Coeff.var. F0", "%.2f %%", 4},      {"jitter absolute", "%.3f Hz", 0},
    {"R.A.P.", "%.4f", 1},                {"jitter factor", "%.2f %%", 2},
    {"jitter ratio", "%.2f \x89", 3},
};
const TimbrixRowFormat kIntensityTable[kIntensityRows] = {
    {"Mean Intensity", "%.2f dB", -1},     {"Std.dev. intensity ", "%.2f dB", -1},
    {"Coeff.var. intensity", "%.2f %%", -1}, {"absolute shimmer", "%.3f dB", 5},
    {"A.P.Q", "%.5f", 6},                  {"shimmer factor", "%.2f %%", 7},
};
const TimbrixRowFormat kNoiseTable[kNoiseRows] = {
    {"harmonic/noise ratio (HNR)", "%.02f dB", 10},
    {"normalized noise energy (NNE)", "%.02f dB", 9},
    {"signal ratio", "%.01f %%", 8},
    {"signal ratio [f>1kHz]", "%.01f %%", -1},
    {"F0 found", "%.0f Hz", -1},
};
const TimbrixRowFormat kAirflowTable[kAirflowRows] = {
    {"Glottic leakage", "%.2f cc/s/db", 11},
    {"Mean Oral Airflow", "%.3f dm3/s", 12},
    {"Std.dev. oral airflow", "%.3f dm3/s", -1},
    {"Coeff.var. oral airflow", "%.2f %%", -1},
};
const char* const kRadarNames[kRadarIndices] = {
    "jitter absolute", "R.A.P.", "jitter factor", "jitter ratio", "Coeff.var. F0",
    "absolute shimmer", "A.P.Q", "shimmer factor", "signal ratio", "normalized noise energy (NNE)",
    "harmonic/noise ratio (HNR)", "Glottic leakage", "Mean Oral Airflow",
};

float HighestF0OfRegister(int reg) {
  switch (reg) {
    case 0: return 175;
    case 1: return 400;
    case 2: return 650;
    case 3: return 1700;
    default: return 2000;
  }
}

TimbrixMeasures::TimbrixMeasures() = default;
TimbrixMeasures::~TimbrixMeasures() = default;

void TimbrixMeasures::ComputeF0(F0Request& request) {
  request.result = 0;
  request.recordCount = 0;
  request.records.clear();
  cPitchDetector detector(request.samplingRate, request.sampleCount, request.samples, 0, 1, 30.0f,
                          request.highestF0, 1);
  if (detector.IsNotValid()) {
    request.result = -1;
    return;
  }
  detector.Reserved();
  if (request.method == 0 || request.method == -1) {
    detector.SetDetectionMode(1);
    detector.SetMedianSize(5);
  } else if (request.method == 2) {
    detector.SetDetectionMode(3);
    detector.SetMedianSize(3);
  } else {
    detector.SetDetectionMode(4);
    detector.SetMedianSize(3);
  }
  detector.SetGrainSize(1);
  detector.SetPitchLimits(request.lowestF0, request.highestF0);
  request.result = detector.Run();
  if (request.result != 0) return;
  request.records.assign(detector.GetResults(), detector.GetResults() + detector.GetResultCount());
  // A voice above the register's highest F0 is read at a subharmonic: none of its F0 is given.
  UnvoiceAboveLimit(request.records, request.samples, request.sampleCount, request.samplingRate, request.highestF0);
  const int count = static_cast<int>(request.records.size());
  if (request.points != nullptr) {
    for (const PitchPeriod& r : request.records) request.points->AddPoint(r.start, r.f0, 1);
  }
  request.recordCount = count;
}

DataSignal* TimbrixMeasures::DeriveF0Signal(const DataSignal& speech, float highestF0, int* result) {
  F0Request request;
  request.sampleCount = static_cast<int>(speech.GetSampleCount());
  request.samples = speech.GetData();
  request.samplingRate = static_cast<int>(speech.GetSamplingRate());
  request.highestF0 = highestF0;
  ComputeF0(request);
  // A run that marks no voiced cycle (only the end record of an unvoiced run) gives nothing to
  // measure: reported as a failure to compute F0.
  bool voiced = false;
  for (const PitchPeriod& r : request.records) voiced = voiced || (r.f0 > 0 && r.end > r.start);
  std::unique_ptr<DataSignal> f0;
  if (request.result == 0 && voiced) {
    f0 = F0SignalFromPeriods(request.records.data(), static_cast<int>(request.records.size()),
                             speech.GetSamplingRate(), speech.GetDuration());
  }
  if (result != nullptr) *result = f0 ? 0 : -1;
  return f0.release();
}

DataSignal* TimbrixMeasures::DeriveIntensitySignal(DataSignal& speech) {
  MathIntensity level(&speech, 10.0f, 1);
  level.ComputeAll();
  std::unique_ptr<DataCurve> curve(level.TakeCurve());
  if (!curve || curve->GetCount() == 0) return nullptr;
  return new DataSignal(FourCC("int "), speech.GetSamplingRate(), speech.GetDuration(), curve.get(), 0);
}

void TimbrixMeasures::SetSignals(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                                 DataSignal* filtered) {
  speech_ = speech;
  f0_ = f0;
  intensity_ = intensity;
  airflow_ = airflow;
  filtered_ = filtered;
  jitter_.reset();
  detector_.reset();
  cycleNoise_.reset();
  cycleNoiseMeasured_.clear();
}

const PitchPeriod* TimbrixMeasures::GetPeriods(int* count) const {
  int n = 0;
  const PitchPeriod* records = nullptr;
  if (f0_ != nullptr) records = f0_->GetPitchPeriods(&n);
  if ((records == nullptr || n == 0) && detector_) {
    records = detector_->GetResults();
    n = detector_->GetResultCount();
  }
  if (count != nullptr) *count = records != nullptr ? n : 0;
  return records;
}

int TimbrixMeasures::AnalysePeriods() {
  if (speech_ == nullptr || speech_->GetData() == nullptr) return -1;
  const short gain = speech_->GetZero() > 0 ? 16 : 1;
  int n = 0;
  const PitchPeriod* table = f0_ != nullptr ? f0_->GetPitchPeriods(&n) : nullptr;
  if (table != nullptr && n > 0) {
    jitter_ = std::make_unique<cPitchJitter>(n, table, speech_->GetSampleCount(), speech_->GetSamplingRate(),
                                             speech_->GetData());
    return 0;
  }
  const int fs = static_cast<int>(speech_->GetSamplingRate());
  const int count = static_cast<int>(speech_->GetSampleCount());
  if (filtered_ != nullptr && filtered_->GetData() != nullptr) {
    detector_ = std::make_unique<cPitchDetector>(fs, count, speech_->GetData(),
                                                 static_cast<int>(filtered_->GetSamplingRate()),
                                                 static_cast<int>(filtered_->GetSampleCount()), filtered_->GetData(),
                                                 speech_->GetZero(), gain, 0, 1);
  } else {
    detector_ = std::make_unique<cPitchDetector>(fs, count, speech_->GetData(), speech_->GetZero(), gain, 0.0f,
                                                 0.0f, 1);
  }
  detector_->SetDetectionMode(2);
  detector_->SetMedianSize(3);
  detector_->SetGrainSize(1);
  if (detector_->IsNotValid() || detector_->Run() != 0) {
    detector_.reset();
    return -1;
  }
  jitter_ = std::make_unique<cPitchJitter>(detector_->GetResultCount(), detector_->GetResults(),
                                           speech_->GetSampleCount(), speech_->GetSamplingRate(), speech_->GetData());
  return 0;
}

void TimbrixMeasures::ComputeCycleNoise() {
  cycleNoise_.reset();
  cycleNoiseMeasured_.clear();
  int n = 0;
  const PitchPeriod* table = f0_ != nullptr ? f0_->GetPitchPeriods(&n) : nullptr;
  if (table == nullptr || n == 0 || speech_ == nullptr) return;
  cSigNoise noise(speech_->GetSampleCount(), speech_->GetSamplingRate(), speech_->GetData());
  if (!noise.IsValid() || noise.ExtractPeriodicAndNoiseWithTemporalMethod(n, table) != 0) return;
  auto curve = std::make_unique<DataCurve>();
  curve->AddPoint(0.0f, 0.0f, 0);
  cycleNoiseMeasured_.push_back(false);
  const CycleNoiseRatio* ratios = noise.GetCycleRatios();
  for (int i = 0; i < noise.GetCycleRatioCount(); ++i) {
    const float r = ratios[i].ratio;
    curve->AddPoint(ratios[i].start, r >= 0.01f ? static_cast<float>(10.0 * std::log10(r)) : -20.0f, 0);
    cycleNoiseMeasured_.push_back(r != CycleNoiseRatio::kTooFewCycles && r != CycleNoiseRatio::kRunEnd);
  }
  cycleNoise_ = std::move(curve);
}

double TimbrixMeasures::GetMeanIntensity(float t0, float t1) const { return ::GetMeanIntensity(intensity_, t0, t1); }

double TimbrixMeasures::GetStdDevIntensity(float t0, float t1) const {
  return ::GetStdDevIntensity(intensity_, t0, t1);
}

void TimbrixMeasures::ComputeResults(float s, float w, int meanFFTwinsize, TimbrixResults& out) const {
  out = TimbrixResults();
  const float duration = speech_ != nullptr ? speech_->GetDuration() : 0.0f;
  const float e = std::min(s + w, duration);
  out.zoneStart = s;
  out.zoneEnd = e;
  out.zoneEndUnclamped = s + w;
  for (double& v : out.f0) v = kUndefined;
  for (double& v : out.intensity) v = kUndefined;
  for (double& v : out.noise) v = kUndefined;
  for (double& v : out.airflow) v = kUndefined;
  for (double& v : out.radar) v = kUndefined;
  if (speech_ == nullptr) return;

  // The noise statistics first: whether the cycles can be trusted depends on the zone's cycle HNR.
  ComputeNoiseStatistics(s, w, out);
  int count = 0;
  const PitchPeriod* records = GetPeriods(&count);
  bool whole = true, mixed = false;
  VoicePerturbation voice;
  if (jitter_) {
    whole = CyclesWhole(records, count, s, e, &mixed);
    // The uncertainty the marking kept, or, for records kept in the F0 signal without it, read
    // again over the zone's records and the neighbours each boundary is matched with.
    std::vector<BoundaryUncertainty> uncertainty;
    if (detector_ && records == detector_->GetResults() &&
        detector_->GetBoundaryUncertainty().size() == static_cast<std::size_t>(count)) {
      uncertainty = detector_->GetBoundaryUncertainty();
    } else {
      int first = 0, last = count;
      while (first < count && records[first].end < s) ++first;
      while (last > first && records[last - 1].start > e) --last;
      first = std::max(0, first - kUncertaintyMargin);
      last = std::min(count, last + kUncertaintyMargin);
      uncertainty.resize(static_cast<std::size_t>(count));
      const std::vector<BoundaryUncertainty> zone =
          CycleBoundaryUncertainty(speech_->GetData(), static_cast<int>(speech_->GetSampleCount()),
                                   static_cast<int>(speech_->GetSamplingRate()), records + first, last - first);
      std::copy(zone.begin(), zone.end(), uncertainty.begin() + first);
    }
    voice = PerturbationOfVoice(count, records, uncertainty.data(), s, e);
  }
  // Without a jitter set (failed period analysis) every period measure stays undefined.
  if (jitter_) {
    out.f0[0] = jitter_->GetMeanF0(s, e);
    // The spread and perturbation of F0 are the voice's, not the marking's: they are read from the
    // records with what the marking's errors add taken out, never more than the uncertainty of
    // their boundaries allows (PerturbationOfVoice).
    std::unique_ptr<cPitchJitter> ownJitter;
    if (!voice.records.empty())
      ownJitter = std::make_unique<cPitchJitter>(static_cast<int>(voice.records.size()), voice.records.data(), 0, 0,
                                                 nullptr);
    const cPitchJitter& perturbation = ownJitter ? *ownJitter : *jitter_;
    out.f0[1] = perturbation.GetStdDevF0(s, e);
    out.f0[2] = Ratio(out.f0[1], out.f0[0], 100);
    out.f0[3] = perturbation.GetJitterAbsolute(s, e);
    out.f0[4] = perturbation.GetRAP(s, e);
    out.f0[5] = perturbation.GetJitterFactor(s, e);
    out.f0[6] = perturbation.GetJitterRatio(s, e);
    out.intensity[3] = jitter_->GetShimmerAbsolute(s, e);
    out.intensity[4] = jitter_->GetAPQ(s, e);
    out.intensity[5] = jitter_->GetShimmerFactor(s, e);
  }
  out.intensity[0] = GetMeanIntensity(s, e);
  out.intensity[1] = GetStdDevIntensity(s, e);
  out.intensity[2] = Ratio(out.intensity[1], out.intensity[0], 100);
  for (int k = 0; k < kF0Rows; ++k)
    if (kF0Table[k].radarIndex >= 0) out.radar[kF0Table[k].radarIndex] = out.f0[k];
  for (int k = 0; k < kIntensityRows; ++k)
    if (kIntensityTable[k].radarIndex >= 0) out.radar[kIntensityTable[k].radarIndex] = out.intensity[k];

  // Where the cycles are not the voice's own, or their boundaries too uncertain for the
  // perturbation to be told, the perturbation cells and the spread of the cycles' F0 would show
  // the marking's errors: they stay undefined. The cycle noise compares whole cycles, which a
  // boundary's error moves little: it goes only with cycles that are not the voice's.
  const bool trusted = whole && voice.readable;
  if (jitter_ && !trusted) {
    // Cycles of two periods far apart (a run read at a multiple of F0): their mean is neither.
    if (mixed) out.f0[0] = kUndefined;
    for (const int k : {1, 2, 3, 4, 5, 6}) out.f0[k] = kUndefined;
    for (const int k : {3, 4, 5}) out.intensity[k] = kUndefined;
    if (!whole) out.noise[0] = kUndefined;
    for (int k = 0; k < kF0Rows; ++k)
      if (kF0Table[k].radarIndex >= 0) out.radar[kF0Table[k].radarIndex] = out.f0[k];
    for (int k = 0; k < kIntensityRows; ++k)
      if (kIntensityTable[k].radarIndex >= 0) out.radar[kIntensityTable[k].radarIndex] = out.intensity[k];
    for (int k = 0; k < kNoiseRows; ++k)
      if (kNoiseTable[k].radarIndex >= 0) out.radar[kNoiseTable[k].radarIndex] = out.noise[k];
  }
  ComputeAirflowStatistics(s, w, out);
  F0Walks walks = ComputeF0Walks(records, count, s, s + w, 10);
  if (walks.HasVoiced()) {
    out.distribution = std::move(walks.distribution);
    out.scatter = std::move(walks.scatter);
    out.scatterMean = walks.mean;
    out.scatterMin = walks.axisMin;
    out.scatterMax = walks.axisMax;
  }
  MeanSpectrum spectrum;
  if (::ComputeMeanSpectrum(*speech_, s, s + w, meanFFTwinsize, &spectrum)) {
    out.spectrum = std::move(spectrum.points);
    out.spectrumMaxHz = spectrum.maxHz;
  }
}

void TimbrixMeasures::ComputeNoiseStatistics(float s, float w, TimbrixResults& out) const {
  if (cycleNoise_) {
    // The mean of the cycles measured in the zone. The curve draws a cycle that could not be
    // compared (its run too short) at -20 dB and a run's closing record at 0 dB: averaged as if
    // measured, a clean voice with two short breaks in its zone read 26.5 dB for 35.
    double sum = 0;
    unsigned n = 0;
    for (unsigned i = 0; i < cycleNoise_->GetCount(); ++i) {
      const float x = cycleNoise_->GetX(i);
      if (!cycleNoiseMeasured_[i]) continue;
      if (x >= s && x <= s + w) {
        sum += cycleNoise_->GetY(i);
        ++n;
      }
    }
    if (n > 0) out.noise[0] = sum / n;
  }
  const double m = jitter_ ? jitter_->GetMeanF0(s, s + w) : kUndefined;
  if (m > 0 && m < DBL_MAX) {
    cSigNoise noise(speech_->GetSampleCount(), speech_->GetSamplingRate(), speech_->GetData());
    if (noise.IsValid() &&
        noise.ExtractSignalRatio(s, s + w, 200.0f, static_cast<float>(0.75 * m), static_cast<float>(1.25 * m)) == 0) {
      double f0 = 0, ratio = 0, above = 0, nne = 0;
      unsigned n = 0;
      const SignalRatioFrame* frames = noise.GetSignalRatioFrames();
      for (unsigned i = 0; i < noise.GetSignalRatioFrameCount(); ++i) {
        if (!(frames[i].f0 > 0)) continue;
        f0 += frames[i].f0;
        ratio += frames[i].signalRatio;
        above += frames[i].signalRatioAbove1k;
        nne += frames[i].nne;
        ++n;
      }
      if (n > 0) {
        out.noise[1] = nne / n;
        out.noise[2] = ratio / n;
        out.noise[3] = above / n;
        out.noise[4] = f0 / n;
      }
    }
  }
  for (int k = 0; k < kNoiseRows; ++k)
    if (kNoiseTable[k].radarIndex >= 0) out.radar[kNoiseTable[k].radarIndex] = out.noise[k];
}

void TimbrixMeasures::ComputeAirflowStatistics(float s, float w, TimbrixResults& out) const {
  if (airflow_ == nullptr) return;
  out.hasAirflow = true;
  const double intensity = GetMeanIntensity(s, s + w);
  const double q = airflow_->GetMeanInRange(s, s + w, -FLT_MAX, FLT_MAX);
  const double sigma = airflow_->GetStdDevInRange(s, s + w, -FLT_MAX, FLT_MAX);
  // GetStdDevInRange answers -1 for an empty span: no airflow sample lies in the zone.
  const bool any = sigma >= 0;
  out.airflow[0] = any ? Ratio(q, intensity, 1000) : kUndefined;
  out.airflow[1] = any ? q : kUndefined;
  out.airflow[2] = any ? sigma : kUndefined;
  out.airflow[3] = any ? Ratio(sigma, q, 100) : kUndefined;
  out.radar[11] = out.airflow[0];
  out.radar[12] = out.airflow[1];
}
