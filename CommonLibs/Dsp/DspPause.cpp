#include "DspPause.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DspFourier.h"
#include "DspSampleCopy.h"
#include "Trace.h"

namespace {

constexpr int kPause = 1;
constexpr int kSpeech = 0;
// Lower bound of a frame's mean square, so that a silent frame reads -40 dB instead of -inf.
constexpr double kMeanSquareFloor = 0.0001;
constexpr int kMaxIterations = 1000;
constexpr double kConvergence = 0.0001;
// Two clusters whose centres lie closer than this are one sound level, not speech and silence:
// the frames of a sustained vowel spread over a few dB (0.7 to 4.3 dB between the centres on
// generated vowels with shimmer and breath noise), while silence lies 20 dB or more under the
// speech even over a loud background (about 20 dB at -35 dBFS, 45 to 70 dB in a quiet room).
constexpr double kLeastContrastDb = 10.0;
// A voiced frame this far above the recording's quietest frame is voice, however soft beside the
// loudest: silence carries no F0, and noise loud enough to pass for it lies far under the voice.
constexpr double kVoiceAboveFloorDb = 30.0;

// 10 log10 of the mean square of each frame. The squares are summed in double: two full-scale
// samples already overflow a 32-bit sum.
void FrameIntensities(const short* samples, int count, int frameLength, int hop, float* out) {
  int k = 0;
  for (long long index = 0; index < count; index += hop, ++k) {
    const long long end = std::min<long long>(index + frameLength, count);
    double sum = 0;
    for (long long i = index; i < end; ++i) {
      const double s = samples[i];
      sum += s * s;
    }
    const double meanSquare = std::max(sum / static_cast<double>(end - index), kMeanSquareFloor);
    out[k] = static_cast<float>(10.0 * std::log10(meanSquare));
  }
}

// Two-means clustering of the frame intensities, started from the extremes; a frame as near to
// the low centre as to the high one is a pause. The minimum frame always stays with the low
// centre and the maximum with the high one, so neither cluster is ever empty.
struct Centres {
  double low = 0;
  double high = 0;
};

Centres TwoMeansSplit(const float* x, int n, float minimum, float maximum, int* states) {
  Centres c{minimum, maximum};
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    double lowSum = 0, highSum = 0;
    int lowCount = 0, highCount = 0;
    for (int k = 0; k < n; ++k) {
      if (std::fabs(x[k] - c.low) > std::fabs(x[k] - c.high)) {
        states[k] = kSpeech;
        highSum += x[k];
        ++highCount;
      } else {
        states[k] = kPause;
        lowSum += x[k];
        ++lowCount;
      }
    }
    const double newLow = lowSum / lowCount;
    const bool settled = std::fabs(newLow - c.low) <= kConvergence;
    c.low = newLow;
    c.high = highSum / highCount;
    if (settled) break;
  }
  return c;
}

// A frame is a pause when its intensity is not above the level.
void FixedSplit(const float* x, int n, double level, int* states) {
  for (int k = 0; k < n; ++k) states[k] = x[k] <= level ? kPause : kSpeech;
}

// Every run of `state` frames shorter than minFrames that a frame of the other state follows
// takes that other state. A run that reaches the last frame is left as it is.
void AbsorbShortRuns(int* states, int n, int state, int minFrames) {
  int k = 0;
  while (k < n) {
    if (states[k] != state) {
      ++k;
      continue;
    }
    int end = k;
    while (end < n && states[end] == state) ++end;
    if (end < n && end - k < minFrames) std::fill(states + k, states + end, states[end]);
    k = end;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// cPauseDetector

cPauseDetector::cPauseDetector(int rate, int count, const short* samples) {
  Construct(rate, count, samples, 0, 1);
}

cPauseDetector::cPauseDetector(int rate, int count, const short* samples, int offset, int gain) {
  Construct(rate, count, samples, offset, gain);
}

cPauseDetector::~cPauseDetector() = default;

int cPauseDetector::Construct(int rate, int count, const short* samples, int offset, int gain) {
  valid_ = 0;
  if (initClass() < 0 || SetSignal(rate, count, samples, offset, gain) < 0 || SetDefaults() < 0) {
    return -1;
  }
  valid_ = 1;
  return 0;
}

int cPauseDetector::initClass() {
  count_ = 0;
  rate_ = 0;
  samples_.clear();
  params_.reset(new (std::nothrow) Params());
  if (!params_) {
    torvi::TraceText("initClass : N.E.M");
    return -1;
  }
  return 0;
}

int cPauseDetector::SetSignal(int rate, int count, const short* samples, int offset, int gain) {
  if (rate <= 0 || count <= 0 || samples == nullptr) {
    torvi::TraceText("SetSignal : bad parameters");
    return -1;
  }
  if (!torvi::dsp::TryResize(samples_, static_cast<std::size_t>(count))) {
    torvi::TraceText("SetSignal : N.E.M");
    return -1;
  }
  torvi::dsp::CopyScaledSamples(samples, count, offset, gain, samples_.data());
  rate_ = rate;
  count_ = count;
  return 0;
}

int cPauseDetector::SetDefaults() {
  if (SetDetectionMode(1) < 0 || SetThreshold(0.4f) < 0 || SetMinSignalLength(50.0f) < 0 ||
      SetMinPauseLength(200.0f) < 0 || SetAnalysisFrame(10.0f, 0.0f) < 0) {
    return -1;
  }
  return 0;
}

int cPauseDetector::SetDetectionMode(int mode) {
  const int low = mode & 0xFFFF;  // the mode travels as a 16-bit value
  if (!params_ || (low != 0 && low != 1)) {
    torvi::TraceText("SetDetectionMode : bad parameter");
    return -1;
  }
  params_->mode = low;
  return 0;
}

int cPauseDetector::SetThreshold(float fraction) {
  if (!params_ || !(fraction >= 0.0f && fraction <= 1.0f)) return -1;
  params_->threshold = fraction;
  return 0;
}

int cPauseDetector::SetMinSignalLength(float ms) {
  if (!params_ || !(ms > 0.0f) || !std::isfinite(ms)) return -1;
  params_->minSignalMs = ms;
  return 0;
}

int cPauseDetector::SetMinPauseLength(float ms) {
  if (!params_ || !(ms > 0.0f) || !std::isfinite(ms)) return -1;
  params_->minPauseMs = ms;
  return 0;
}

int cPauseDetector::SetAnalysisFrame(float frameMs, float overlapPercent) {
  int frame = 0, hop = 0;
  if (!params_ || !PauseFrameSamples(frameMs, overlapPercent, rate_, &frame, &hop)) {
    torvi::TraceText("SetAnalysisFrame : bad parameters");
    return -1;
  }
  params_->frameMs = frameMs;
  params_->overlapPercent = overlapPercent;
  frameLength_ = frame;
  hop_ = hop;
  return 0;
}

double cPauseDetector::HopMs() const { return hop_ * 1000.0 / rate_; }

bool cPauseDetector::KeepVoiceOutOfPauses(const float* intensity, float floor, int* states) const {
  const double halfFrameMs = frameLength_ * 1000.0 / rate_ * 0.5;
  int left = 0, leftVoiced = 0;
  for (int k = 0; k < frameCount_; ++k) {
    if (states[k] != kPause) continue;
    const bool voiced = voicedAt_(k * HopMs() + halfFrameMs);
    if (voiced && intensity[k] > floor + kVoiceAboveFloorDb) {
      states[k] = kSpeech;
    } else {
      ++left;
      if (voiced) ++leftVoiced;
    }
  }
  if (2 * leftVoiced <= left) return false;
  std::fill(states, states + frameCount_, kSpeech);
  return true;
}

// A length in ms as a whole number of hops, rounded to the nearest.
int cPauseDetector::LengthInFrames(float ms) const {
  const double frames = std::trunc(ms / HopMs() + 0.5);
  return frames >= INT_MAX ? INT_MAX : static_cast<int>(frames);
}

int cPauseDetector::Run() {
  if (!params_ || samples_.empty() || hop_ <= 0 || frameLength_ <= 0) return -1;
  const int frames = static_cast<int>((static_cast<long long>(count_) + hop_ - 1) / hop_);

  std::vector<float> intensity;
  if (!torvi::dsp::TryResize(intensity, static_cast<std::size_t>(frames))) {
    torvi::TraceText("N.E.M. for intensity");
    return -1;
  }
  FrameIntensities(samples_.data(), count_, frameLength_, hop_, intensity.data());
  const auto [lowest, highest] = std::minmax_element(intensity.begin(), intensity.end());
  const float minimum = *lowest;
  const float maximum = *highest;

  if (!torvi::dsp::TryResize(states_, static_cast<std::size_t>(frames))) {
    torvi::TraceText("N.E.M. for pause");
    frameCount_ = 0;
    return -1;
  }
  frameCount_ = frames;
  int* states = states_.data();
  if (params_->mode == 1) {
    const Centres c = minimum < maximum ? TwoMeansSplit(intensity.data(), frames, minimum, maximum, states)
                                        : Centres{minimum, maximum};
    if (c.high - c.low < kLeastContrastDb) {
      // One level throughout: all speech, as when every frame is alike.
      std::fill(states, states + frames, kSpeech);
      params_->threshold = 0.0f;
    } else {
      params_->threshold = static_cast<float>(((c.low + c.high) / 2.0 - minimum) / (static_cast<double>(maximum) - minimum));
    }
  } else {
    const double level = minimum + (static_cast<double>(maximum) - minimum) * params_->threshold;
    FixedSplit(intensity.data(), frames, level, states);
  }
  // One voice throughout, as for one level: no threshold was used.
  if (voicedAt_ && KeepVoiceOutOfPauses(intensity.data(), minimum, states) && params_->mode == 1)
    params_->threshold = 0.0f;

  // Short runs are absorbed at half the lengths first, so that a chain of tiny alternations
  // becomes one run before the full lengths judge it.
  AbsorbShortRuns(states, frames, kSpeech, LengthInFrames(params_->minSignalMs / 2.0f));
  AbsorbShortRuns(states, frames, kPause, LengthInFrames(params_->minPauseMs / 2.0f));
  AbsorbShortRuns(states, frames, kSpeech, LengthInFrames(params_->minSignalMs));
  AbsorbShortRuns(states, frames, kPause, LengthInFrames(params_->minPauseMs));
  return 0;
}

void cPauseDetector::GetSignalBounds(float* first, float* last) const {
  if (states_.empty() || frameCount_ <= 0) return;
  const double halfFrameMs = frameLength_ * 1000.0 / rate_ * 0.5;
  int k = 0;
  while (k < frameCount_ - 1 && states_[k] == kPause) ++k;
  if (first) *first = static_cast<float>(k * HopMs() + halfFrameMs);
  k = frameCount_ - 1;
  while (k > 0 && states_[k] == kPause) --k;
  if (last) *last = static_cast<float>(k * HopMs() + halfFrameMs);
}

// ---------------------------------------------------------------------------------------------
// cPauseStatistics

cPauseStatistics::cPauseStatistics(DataSignal* pauses) {
  if (pauses == nullptr || pauses->GetSampleCount() == 0 || pauses->GetData() == nullptr ||
      pauses->GetSamplingRate() == 0) {
    return;
  }
  steps_.reset(new (std::nothrow) DataCurve());
  durations_.reset(new (std::nothrow) DataCurve());
  if (!steps_ || !durations_) return;
  pauses_ = pauses;
  // The first sample counts as a pause when it is non-zero; later changes to pause need a
  // positive sample. Pause channels hold only 0 and 1, where both rules agree.
  const unsigned count = pauses->GetSampleCount();
  int state = pauses->GetSample(0) != 0 ? kPause : kSpeech;
  steps_->AddPoint(0.0f, static_cast<float>(state), 0);
  for (unsigned i = 1; i < count; ++i) {
    const short s = pauses->GetSample(i);
    if (state == kPause && s == 0) {
      state = kSpeech;
      steps_->AddPoint(pauses->IndexToMs(i), static_cast<float>(state), 0);
    } else if (state == kSpeech && s > 0) {
      state = kPause;
      steps_->AddPoint(pauses->IndexToMs(i), static_cast<float>(state), 0);
    }
  }
  steps_->AddPoint(pauses->GetDuration(), static_cast<float>(state), 0);
  valid_ = 1;
}

cPauseStatistics::~cPauseStatistics() = default;

int cPauseStatistics::Compute(float t0, float t1) {
  spanLength_ = pauseDuration_ = 0.0f;
  pauseCount_ = signalCount_ = 0;
  spanStart_ = spanEnd_ = 0.0f;
  if (durations_) durations_->Reset();
  if (!valid_) return -1;

  if (t0 > t1) std::swap(t0, t1);
  const float start = std::max(t0, 0.0f);
  const float end = std::min(t1, pauses_->GetDuration());
  // Also a span wholly outside the channel (start beyond end) and NaN bounds.
  if (!(end > start)) return -1;
  spanLength_ = end - start;
  spanStart_ = start;
  spanEnd_ = end;

  const unsigned points = steps_->GetCount();
  unsigned next = 1;
  while (next < points && steps_->GetX(next) <= start) ++next;
  bool pause = steps_->GetY(next - 1) > 0.5f;
  float position = start;
  double pauseTotal = 0;
  auto closeSegment = [&](float to) {
    if (pause) {
      pauseTotal += to - position;
      durations_->AddPoint(position, to - position, 0);
      ++pauseCount_;
    } else {
      ++signalCount_;
    }
  };
  for (; next < points && steps_->GetX(next) < end; ++next) {
    closeSegment(steps_->GetX(next));
    position = steps_->GetX(next);
    pause = steps_->GetY(next) > 0.5f;
  }
  closeSegment(end);
  pauseDuration_ = static_cast<float>(pauseTotal);
  return 0;
}

void cPauseStatistics::GetSpan(float* start, float* end) const {
  if (start) *start = spanStart_;
  if (end) *end = spanEnd_;
}

float cPauseStatistics::GetPausePercent() const {
  return spanLength_ > 0.0f ? pauseDuration_ * 100.0f / spanLength_ : -1.0f;
}

float cPauseStatistics::GetSignalPercent() const {
  return spanLength_ > 0.0f ? (spanLength_ - pauseDuration_) * 100.0f / spanLength_ : -1.0f;
}

bool PauseFrameSamples(float frameMs, float overlapPercent, int rate, int* frame, int* hop) {
  const double samples = static_cast<double>(frameMs) * rate / 1000.0;
  const double frameSamples = std::trunc(samples);
  const double hopSamples = std::trunc((1.0 - overlapPercent / 100.0) * samples);
  // A frame beyond the int range cannot be addressed; it is refused with the other bad sizes.
  if (!(frameMs > 0.0f) || !(overlapPercent >= 0.0f && overlapPercent < 100.0f) ||
      !(frameSamples > 0 && frameSamples <= INT_MAX) || !(hopSamples > 0 && hopSamples <= INT_MAX)) {
    return false;
  }
  if (frame) *frame = static_cast<int>(frameSamples);
  if (hop) *hop = static_cast<int>(hopSamples);
  return true;
}

float ShortestPauseFrameMs(float overlapPercent, int rate) {
  if (rate <= 0 || !(overlapPercent >= 0.0f && overlapPercent < 100.0f)) return 0;
  const double exact = 1000.0 / (rate * (1.0 - overlapPercent / 100.0));
  // Three significant digits, rounded up, so that the length a user reads and types is accepted;
  // the float it becomes is checked, and a unit of the last digit added while it falls short.
  const double unit = std::pow(10.0, std::floor(std::log10(exact)) - 2);
  for (double digits = std::ceil(exact / unit - 1e-9);; digits += 1) {
    const auto candidate = static_cast<float>(digits * unit);
    if (PauseFrameSamples(candidate, overlapPercent, rate, nullptr, nullptr)) return candidate;
    if (!std::isfinite(candidate) || digits > 1e4) return 0;
  }
}
