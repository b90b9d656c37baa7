#include "DspPitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <numeric>

#include "DspAMDFunction.h"
#include "DspClipped.h"
#include "DspCompress.h"
#include "DspCycleDetection.h"
#include "DspFiltering.h"
#include "DspSampleCopy.h"
#include "Trace.h"

namespace {

// Results keep room for the failure and end records and the sentinel of the cycle marking.
constexpr int kSpareRecords = 5;

// How well a frame must repeat itself (normalised correlation) to be voiced despite crossing
// zero as often as noise.
constexpr double kLeastRepetition = 0.8;
// How far the correlation must fall before a later lag counts as a repetition.
constexpr double kDipBeforeRepetition = 0.3;
// How well a period shorter than the limit allows must repeat to show a voice above the limit: at
// least this, and nearly as well as the longer lag it divides (kShorterShare of it). A voice above
// the limit repeats after its own period as well as after several; a voice within it whose first
// formant lifts its second harmonic far above the first (a woman's /a/ near 500 Hz) repeats after
// half its period clearly less well.
constexpr double kShorterRepetition = 0.6;
constexpr double kShorterShare = 0.95;
// A quiet recording, whose loudest frames barely pass the absolute energy floor or do not, is
// heard where its frames lie within kNearLoudest of its loudest frame's energy (6 dB) and repeat
// at a period, down to kSoftFloorShare of the absolute floor.
constexpr float kNearLoudest = 0.5f;
constexpr float kSoftFloorShare = 0.1f;

template <typename T>
bool Allocate(std::vector<T>& v, std::size_t size) {
  try {
    v.assign(size, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CopyChannel(const short* in, int n, short offset, short gain, short* out) {
  torvi::dsp::CopyScaledSamples(in, n, offset, gain, out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void cPitchDetector::installDefaults() {
  valid_ = 1;
  ready_ = 0;
  params_ = PitchParams{};
  medianLength_ = 0;
  grain_ = 1;
  char text[8];
  GetVersion(text);
  torvi::TraceFormat("\n\n\tPicth Detector version %s\n\n\n", text);
}

cPitchDetector::cPitchDetector() { installDefaults(); }

cPitchDetector::cPitchDetector(int fs, int n, const short* raw, int fsF, int nF, const short* filtered,
                               short offset, short gain, short offsetF, short gainF) {
  installDefaults();
  if (SetRawSignal(fs, n, raw, offset, gain) < 0 || SetFilteredSignal(fsF, nF, filtered, offsetF, gainF) < 0) {
    valid_ = 0;
    return;
  }
  finishConstruction();
}

cPitchDetector::cPitchDetector(int fs, int n, const short* samples, short offset, short gain, float highCut,
                               float lowCut, short filterKind) {
  installDefaults();
  if (SetRawSignal(fs, n, samples, offset, gain) < 0 || removeOffset() < 0 || prepareFilteredChannel() < 0) {
    valid_ = 0;
    return;
  }
  if (signalFiltering(filtered_.samples.data(), highCut, lowCut > 0 ? lowCut : params_.f0Max, filterKind) < 0) {
    valid_ = 0;
    return;
  }
  finishConstruction();
}

cPitchDetector::cPitchDetector(int fs, int n, const short* samples, float lowCut, FOURCC channelCode) {
  installDefaults();
  if (SetRawSignal(fs, n, samples) < 0 || prepareFilteredChannel() < 0) {
    valid_ = 0;
    return;
  }
  const float cut = lowCut > 0 ? lowCut : params_.f0Max;
  int result;
  if (channelCode == FourCC("glo ")) {
    Filterng filter;
    result = filter.BilinearFilter(50.0f, std::clamp(cut, 100.0f, 3000.0f), static_cast<float>(fs), n,
                                   raw_.samples.data(), filtered_.samples.data(), 2, 3, 4);
  } else {
    result = signalFiltering(filtered_.samples.data(), 50.0f, cut, 1);
  }
  if (result < 0) {
    valid_ = 0;
    return;
  }
  finishConstruction();
}

// The filtered channel that the detector derives from the raw one: same rate and count.
int cPitchDetector::prepareFilteredChannel() {
  if (!Allocate(filtered_.samples, static_cast<std::size_t>(raw_.n))) {
    torvi::TraceText("signalFiltering : N.E.M");
    return -1;
  }
  filtered_.fs = raw_.fs;
  filtered_.n = raw_.n;
  filtered_.offset = 0;
  filtered_.gain = 1;
  return 0;
}

void cPitchDetector::finishConstruction() {
  if (!valid_) return;
  if (AdjustAnalysisFrameToSamplingRate(params_.frameStep, raw_.fs) < 0 ||
      AdjustAnalysisFrameToSamplingRate(params_.frameStep, filtered_.fs) < 0) {
    valid_ = 0;
    return;
  }
  // A signal shorter than 20 frames gets frames that divide its duration.
  int stretch = 0;
  if (filtered_.fs > 0 && params_.frameStep > 0) {
    const double frames = static_cast<double>(filtered_.n) * 1000.0 / filtered_.fs / params_.frameStep + 0.5;
    stretch = static_cast<int>(frames) < 20 ? 1 : 0;
  }
  if (ApplySettings(stretch) < 0 || checkAndPrepareDoubleChannelPitchDetection() < 0) {
    valid_ = 0;
    return;
  }
  ready_ = 1;
}

cPitchDetector::~cPitchDetector() = default;

void cPitchDetector::GetVersion(char* text) const {
  if (!text) return;
  std::snprintf(text, 8, "%c.%c.%c.%c", version_[0], version_[1], version_[2], version_[3]);
}

// ---------------------------------------------------------------------------------------------
// Channels

int cPitchDetector::SetRawSignal(int fs, int n, const short* samples) {
  return SetRawSignal(fs, n, samples, 0, 1);
}

int cPitchDetector::SetRawSignal(int fs, int n, const short* samples, short offset, short gain) {
  return setChannel(raw_, fs, n, samples, offset, gain, "SetRawSignal : bad parameters", "SetRawSignal : N.E.M");
}

int cPitchDetector::RefreshRawSignalData(const short* samples) {
  return refreshChannel(raw_, samples, "RefreshRawSignalData : null pointers");
}

int cPitchDetector::SetFilteredSignal(int fsF, int nF, const short* samples, short offsetF, short gainF) {
  return setChannel(filtered_, fsF, nF, samples, offsetF, gainF, "SetFilteredSignal : bad parameters",
                    "SetFilteredSignal : N.E.M.");
}

int cPitchDetector::RefreshFilteredSignalData(const short* samples) {
  return refreshChannel(filtered_, samples, "RefreshFilteredSignalData : null pointers");
}

int cPitchDetector::setChannel(Channel& channel, int fs, int n, const short* samples, short offset, short gain,
                               const char* badParameters, const char* noMemory) {
  if (fs <= 0 || n <= 0 || !samples) {
    torvi::TraceText(badParameters);
    return -1;
  }
  if (!Allocate(channel.samples, static_cast<std::size_t>(n))) {
    torvi::TraceText(noMemory);
    return -1;
  }
  channel.fs = fs;
  channel.n = n;
  channel.offset = offset;
  channel.gain = gain;
  CopyChannel(samples, n, offset, gain, channel.samples.data());
  return 0;
}

int cPitchDetector::refreshChannel(Channel& channel, const short* samples, const char* nullPointers) {
  if (!samples || channel.samples.empty()) {
    torvi::TraceText(nullPointers);
    return -1;
  }
  CopyChannel(samples, channel.n, channel.offset, channel.gain, channel.samples.data());
  return 0;
}

int cPitchDetector::removeOffset() {
  if (raw_.samples.empty()) {
    torvi::TraceText("removeOffset : NULL pointer");
    return -1;
  }
  Filterng filter;
  if (filter.IsNotValid()) {
    torvi::TraceText("removeOffset : non valid filter");
    return -1;
  }
  return filter.QuickCutDC(static_cast<float>(raw_.fs), raw_.n, raw_.samples.data(), raw_.samples.data());
}

int cPitchDetector::signalFiltering(short* destination, float highCut, float lowCut, short kind) {
  if (!destination) {
    torvi::TraceText("signalFiltering : NULL destination pointer");
    return -1;
  }
  std::vector<short> work;
  if (!Allocate(work, static_cast<std::size_t>(raw_.n))) {
    torvi::TraceText("signalFiltering : N.E.M");
    return -1;
  }
  // Quiet samples attenuated, speech levels expanded five-fold, loud ones compressed.
  const cCompressor compressor(32, 10, 5000, 25000);
  if (compressor.IsNotValid()) {
    torvi::TraceText("signalFiltering : non valid compressor");
    return -1;
  }
  for (int i = 0; i < raw_.n; ++i) work[i] = compressor.Compress(raw_.samples[i]);
  Filterng filter(255);
  if (filter.IsNotValid()) {
    torvi::TraceText("signalFiltering : non valid filter");
    return -1;
  }
  const float fs = static_cast<float>(raw_.fs);
  if (kind == 1) {
    int result = filter.QuickLowPassSignalFiltering(lowCut, fs, raw_.n, work.data(), destination);
    if (result == 0 && highCut > 0) {
      std::copy(destination, destination + raw_.n, work.begin());
      result = filter.HighPass4Butterworth(highCut, fs, raw_.n, work.data(), destination);
    }
    return result;
  }
  if (kind == 2) {
    return filter.bandPassSignalFiltering(highCut > 0 ? highCut : 50.0f, lowCut, fs, raw_.n, work.data(), destination);
  }
  torvi::TraceText("signalFiltering : bad parameters");
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Settings

int cPitchDetector::SetVxMode(int mode) {
  if (mode < 0 || mode > 1) {
    torvi::TraceText("SetVxMode : bad parameter");
    return -1;
  }
  params_.VxMode = mode;
  return 0;
}

int cPitchDetector::SetDetectionMode(int mode) {
  if (mode < 0 || mode > 4) {
    torvi::TraceText("SetDetectionMode : bad parameter");
    return -1;
  }
  params_.detectionMode = mode;
  return 0;
}

int cPitchDetector::SetPitchLimits(float f0Min, float f0Max) {
  const float low = f0Min == 0 ? params_.f0Min : f0Min;
  const float high = f0Max == 0 ? params_.f0Max : f0Max;
  if (!(low >= 30 && low <= 3000 && high >= 30 && high <= 3000 && low < 0.9f * high)) {
    torvi::TraceText("SetPitchLimits : bad parameters");
    return -1;
  }
  params_.f0Min = low;
  params_.f0Max = high;
  return 0;
}

int cPitchDetector::SetZcrWeight(float weight) {
  if (!(weight >= 0 && weight <= 1)) return -1;
  params_.zcrWeight = weight;
  params_.energyWeight = 1 - weight;
  return 0;
}

int cPitchDetector::SetVoicingWeights(float zcrWeight, float energyWeight) {
  if (!(zcrWeight >= 0 && energyWeight >= 0)) return -1;
  params_.zcrWeight = zcrWeight;
  params_.energyWeight = energyWeight;
  return 0;
}

int cPitchDetector::SetGrainSize(short grain) {
  if (grain < 0 || grain > 64) return -1;
  grain_ = grain;
  return 0;
}

void cPitchDetector::SetMedianSize(int length) {
  // A negative length has no meaning; it would wrap round to a huge window.
  if (length < 0) return;
  medianLength_ = length == 0 ? 0u : static_cast<unsigned>(length) | 1u;
}

int cPitchDetector::SetAnalysisFrame(float frameStep, short framesPerWindow) {
  if (!(frameStep > 0) || framesPerWindow <= 0) {
    torvi::TraceText("SetAnalysisFrame : bad parameters");
    return -1;
  }
  params_.frameStep = frameStep;
  params_.framesPerWindow = framesPerWindow;
  return 0;
}

int cPitchDetector::AdjustAnalysisFrameToBuffer(float frameStep, int n, int fs) {
  if (!(frameStep > 0) || n <= 0 || fs <= 0) {
    torvi::TraceText("AdjustAnalysisFrameToBuffer : bad parameters");
    return -1;
  }
  const double duration = static_cast<double>(n) * 1000.0 / fs;
  const int frames = static_cast<int>(duration / frameStep + 0.5);
  if (frames == 0) {
    torvi::TraceText("AdjustAnalysisFrameToBuffer : numFrames Null");
    return -1;
  }
  params_.frameStep = static_cast<float>(duration / frames);
  return 0;
}

int cPitchDetector::AdjustAnalysisFrameToSamplingRate(float frameStep, int rate) {
  if (!(frameStep > 0) || rate <= 0) {
    torvi::TraceText("AdjustAnalysisFrameToSamplingRate : bad parameters");
    return -1;
  }
  const int samples = static_cast<int>(static_cast<double>(frameStep) * rate / 1000.0 + 0.5);
  params_.frameStep = static_cast<float>(samples * 1000.0 / rate);
  return 0;
}

int cPitchDetector::ApplySettings(int stretchToBuffer) {
  if (SetVxMode(params_.VxMode) < 0 || SetDetectionMode(params_.detectionMode) < 0 ||
      SetPitchLimits(params_.f0Min, params_.f0Max) < 0 ||
      SetAnalysisFrame(params_.frameStep, params_.framesPerWindow) < 0) {
    return -1;
  }
  if (stretchToBuffer && AdjustAnalysisFrameToBuffer(params_.frameStep, raw_.n, raw_.fs) < 0) return -1;
  rawFrameSamples_ = static_cast<int>(static_cast<double>(raw_.fs) * params_.frameStep / 1000.0);
  filteredFrameSamples_ = static_cast<int>(static_cast<double>(filtered_.fs) * params_.frameStep / 1000.0);
  return SetVoicingWeights(params_.zcrWeight, params_.energyWeight);
}

// ---------------------------------------------------------------------------------------------
// Detection

int cPitchDetector::checkAndPrepareDoubleChannelPitchDetection() {
  if (raw_.fs <= 0 || filtered_.fs <= 0 || raw_.n <= 0 || filtered_.n <= 0 || rawFrameSamples_ <= 0 || filteredFrameSamples_ <= 0) {
    torvi::TraceText("checkAndPrepareDoubleChannelPitchDetection : non homogeneous signals");
    return -1;
  }
  const double duration = static_cast<double>(raw_.n) * 1000.0 / raw_.fs;
  const double durationF = static_cast<double>(filtered_.n) * 1000.0 / filtered_.fs;
  if (std::fabs(duration - durationF) > 1e-6 * std::max(duration, durationF)) {
    torvi::TraceText("checkAndPrepareDoubleChannelPitchDetection : non homogeneous signals");
    return -1;
  }
  return prepareArrays(std::max(raw_.n / rawFrameSamples_, filtered_.n / filteredFrameSamples_) + 10);
}

int cPitchDetector::prepareArrays(int size) {
  // Sized for the channels as they are now, so a signal replaced since the last run fits.
  if (!Allocate(voicing_, static_cast<std::size_t>(size))) {
    torvi::TraceText("prepareArrays : N.E.M");
    return -1;
  }
  if (!Allocate(results_, static_cast<std::size_t>(size + kSpareRecords))) {
    voicing_.clear();
    voicing_.shrink_to_fit();
    torvi::TraceText("prepareArrays : N.E.M");
    return -1;
  }
  resultCount_ = 0;
  return 0;
}

float ZeroCrossingRate(const short* x, int count) {
  if (count <= 0) return 0;
  bool positive = true;
  int changes = 0;
  for (int k = 0; k < count; ++k) {
    const bool p = x[k] > 0;
    if (p != positive) ++changes;
    positive = p;
  }
  return static_cast<float>(changes) / count;
}

float SettledCrossingRate(const short* x, int count) {
  if (count <= 0) return 0;
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += static_cast<double>(x[k]) * x[k];
  const double band = 0.5 * std::sqrt(sum / count);
  int side = 0, changes = 0;
  for (int k = 0; k < count; ++k) {
    const int now = x[k] > band ? 1 : x[k] < -band ? -1 : 0;
    if (now == 0) continue;
    if (side != 0 && now != side) ++changes;
    side = now;
  }
  return static_cast<float>(changes) / count;
}

// The normalised correlation of count samples of x with themselves shifted by lag (between
// samples, read on the line between its neighbours); 0 when x is too short.
static double CorrelationAt(const short* x, int available, int count, double lag) {
  const int whole = static_cast<int>(lag);
  const double part = lag - whole;
  if (lag < 0 || count <= 0 || count + whole + 1 > available) return 0;
  double product = 0, head = 0, tail = 0;
  for (int t = 0; t < count; ++t) {
    const double later = x[t + whole] + part * (x[t + whole + 1] - x[t + whole]);
    product += x[t] * later;
    head += static_cast<double>(x[t]) * x[t];
    tail += later * later;
  }
  return head > 0 && tail > 0 ? product / std::sqrt(head * tail) : 0;
}

float FrameEnergy(const short* x, int count) {
  if (count <= 0) return 0;
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += static_cast<double>(x[k]) * x[k];
  return static_cast<float>(std::sqrt(sum) / count);
}

int cPitchDetector::voicingDecision() {
  const float duration = static_cast<float>(filtered_.n * 1000.0 / filtered_.fs);
  const float step = params_.frameStep;
  const int capacity = static_cast<int>(voicing_.size());
  // A voice whose first harmonic is weak beside the harmonics above the filtered band (a
  // woman's /a/ near 500 Hz) may leave the filtered channel below the level that its whole band
  // passes: its repetition on the filtered channel settles it too.
  const bool wholeBand = params_.VxMode == 0 && raw_.fs == filtered_.fs;
  std::vector<float> zcr, energy, whole;
  float largest = 0, largestWhole = 0;
  float t = 0;
  while (t + step < duration && static_cast<int>(zcr.size()) < capacity) {
    const int rawStart = std::min(raw_.n, static_cast<int>(t * raw_.fs / 1000));
    const int filteredStart = std::min(filtered_.n, static_cast<int>(t * filtered_.fs / 1000));
    zcr.push_back(SettledCrossingRate(raw_.samples.data() + rawStart, std::min(rawFrameSamples_, raw_.n - rawStart)));
    energy.push_back(FrameEnergy(filtered_.samples.data() + filteredStart, std::min(filteredFrameSamples_, filtered_.n - filteredStart)));
    if (wholeBand) {
      whole.push_back(FrameEnergy(raw_.samples.data() + rawStart, std::min(rawFrameSamples_, raw_.n - rawStart)));
      largestWhole = std::max(largestWhole, whole.back());
    }
    largest = std::max(largest, energy.back());
    t += step;
  }
  const float zcrThreshold = 0.3f * params_.zcrWeight;
  const float energyThreshold =
      params_.VxMode == 0 ? 160.0f * params_.energyWeight : 0.2f * largest * params_.energyWeight;
  // The absolute floor suits a recording made at a working level: a clean vowel whose peaks lay
  // 23 dB below full scale fell under it and had no F0 at all, and at 26 dB only its loudest frames
  // passed (a clean voice printed an HNR of -15 dB). There a frame near the loudest one is a voice
  // where it repeats at a period, as a frame crossing zero too often is: repetition, not level,
  // tells a voice from noise. A recording at a working level (its loudest frames 6 dB or more
  // above the floor on each channel) is decided as before.
  const bool softToo = params_.VxMode == 0;
  const float softFloor = kSoftFloorShare * energyThreshold;
  const float softThreshold = std::max(softFloor, kNearLoudest * largest);
  const float softWholeThreshold = std::max(softFloor, kNearLoudest * largestWhole);
  const int frames = static_cast<int>(zcr.size());
  // A high voice whose upper formant carries much of its energy (an /i/ above some 400 Hz) crosses
  // as often as a fricative; the filtered channel then still repeats at a period in the detector's
  // range, which noise does not.
  const int shortestLag = static_cast<int>(filtered_.fs / std::max(params_.f0Max, 1.0f));
  const int window = 2 * filteredFrameSamples_;
  const int longestLag = std::min(window, static_cast<int>(filtered_.fs / std::max(params_.f0Min, 60.0f)));
  for (int i = 0; i < frames; ++i) {
    const bool loud = energy[i] >= energyThreshold;
    bool voiced = loud && zcr[i] <= zcrThreshold;
    const bool soft = softToo && (energy[i] >= softThreshold || (wholeBand && whole[i] >= softWholeThreshold));
    if ((loud || soft || (wholeBand && whole[i] >= energyThreshold)) && !voiced && repetitionVoices_) {
      const int start = static_cast<int>(i * step * filtered_.fs / 1000);
      const short* x = filtered_.samples.data() + start;
      const int available = filtered_.n - start;
      int lag = 0;
      const double repeat = RepeatsWithin(x, available, window, std::max(shortestLag, 2), longestLag, &lag);
      voiced = repeat >= kLeastRepetition;
      // A voice above the upper limit repeats too, at a whole number of its periods: then a whole
      // fraction of that lag, shorter than the limit allows and past the correlation's first dip,
      // repeats as well.
      int dip = 1;
      while (voiced && dip < shortestLag && CorrelationAt(x, available, window, dip) >= kDipBeforeRepetition) ++dip;
      for (int k = 2; voiced && static_cast<double>(lag) / k > dip; ++k) {
        const double part = static_cast<double>(lag) / k;
        const double again = part >= shortestLag ? 0.0 : CorrelationAt(x, available, window, part);
        voiced = again < kShorterRepetition || again < kShorterShare * repeat;
      }
    }
    voicing_[i] = voiced ? 1 : -1;
  }
  voicingFrameCount_ = frames;
  return frames;
}

void MedianSmoothF0(PitchPeriod* records, int count, unsigned length) {
  const int half = static_cast<int>(length / 2);
  if (length == 0 || count < 2 * half + 1) return;
  std::vector<float> f0(static_cast<std::size_t>(count)), window(2 * half + 1);
  for (int i = 0; i < count; ++i) f0[i] = records[i].f0;
  for (int i = half; i <= count - half - 1; ++i) {
    std::copy(f0.begin() + (i - half), f0.begin() + (i + half + 1), window.begin());
    std::nth_element(window.begin(), window.begin() + half, window.end());
    records[i].f0 = window[half];
  }
}

namespace {

// The (c / 2)-th largest of the c F0 values above 30 Hz of records lo..hi; 0 when there is none.
float SpanMedianF0(const PitchPeriod* records, int lo, int hi) {
  std::vector<float> values;
  for (int i = lo; i <= hi; ++i) {
    if (records[i].f0 > 30) values.push_back(records[i].f0);
  }
  if (values.empty()) return 0;
  // A single value is its own reference.
  const std::size_t rank = std::max<std::size_t>(values.size() / 2, 1) - 1;
  std::nth_element(values.begin(), values.begin() + rank, values.end(), std::greater<float>());
  return values[rank];
}

void CorrectRun(PitchPeriod* r, int count, int s, int e, float frameStep) {
  bool jump = false;
  for (int k = s + 1; k < e && !jump; ++k) {
    const float a = r[k - 1].f0, b = r[k].f0;
    if (a > 0 && b > 0 && (a * 1.7 < b || b * 1.7 < a)) {
      torvi::TraceFormat("Saut d'octave t=%.0f ms\n", k * frameStep);
      jump = true;
    }
  }
  if (!jump) return;
  int lo = s, hi = e;
  if (e - s <= 10) {
    int added = 0;
    while (e - s + added < 10) {
      bool moved = false;
      if (lo > 1) {
        --lo;
        moved = true;
        if (r[lo].f0 > 30) ++added;
      }
      if (e - s + added >= 10) break;
      if (hi < count - 1) {
        ++hi;
        moved = true;
        if (r[hi].f0 > 30) ++added;
      }
      if (!moved) break;
    }
  }
  const float reference = SpanMedianF0(r, lo, std::min(hi, count - 1));
  int anchor = (s + e) / 2;
  if (reference > 30) {
    anchor = s;
    for (int k = s + 1; k < e; ++k) {
      if (std::fabs(r[k].f0 - reference) < std::fabs(r[anchor].f0 - reference)) anchor = k;
    }
  }
  if (r[anchor].f0 <= 30) return;
  // A neighbour itself an octave above the reference is an upward error: taking it as the
  // model would double every correct value after it.
  auto correct = [&](int k, int neighbour) {
    const bool trusted = reference <= 30 || r[neighbour].f0 <= 1.7 * reference;
    if (r[k].f0 > 0 && r[neighbour].f0 > 0 && trusted && r[neighbour].f0 / 1.7 > r[k].f0) {
      r[k].f0 *= 2;
      torvi::TraceFormat("Rattrapage saut d'octave t=%.0f ms\n", k * frameStep);
    }
  };
  for (int k = anchor - 1; k >= s; --k) correct(k, k + 1);
  for (int k = anchor + 1; k < e; ++k) correct(k, k - 1);
}

}  // namespace

void CorrectOctaveJumps(PitchPeriod* records, int count, float frameStep) {
  for (int i = 0; i < count;) {
    if (records[i].f0 <= 0) {
      ++i;
      continue;
    }
    const int s = i;
    while (i < count && records[i].f0 > 0) ++i;
    CorrectRun(records, count, s, i, frameStep);
  }
}

int cPitchDetector::AMDFdetection(const short* samples, int rate, int count, const PitchParams& params) {
  if (voicingFrameCount_ == 0) return -1;
  if (!samples || rate <= 0 || count <= 0) {
    torvi::TraceText("AMDFdetection : bad parameters");
    return -1;
  }
  grid_.windowLength = params.framesPerWindow * params.frameStep;
  grid_.frameStep = params.frameStep;
  grid_.frameCount = voicingFrameCount_;
  const int window = AmdfWindowSamples(grid_.windowLength, rate);
  const int maxLag = static_cast<short>(static_cast<int>(rate / params.f0Min));
  int frames = voicingFrameCount_;
  while (frames > 0 && AmdfFrameStart(frames, params.frameStep, rate) + window + maxLag > count) --frames;
  if (frames <= 0) {
    torvi::TraceText("AMDFdetection : frame number <= 0");
    return -1;
  }
  grid_.frameCount = frames;
  cAMDFunction amdf(samples, rate, &params, &grid_, results_.data(), voicing_.data());
  if (amdf.IsNotValid()) return -1;
  if (grain_ > 0) amdf.SetGrainSize(grain_);
  amdf.SetSpectrumSignal(raw_.samples.data(), raw_.fs, raw_.n);
  resultCount_ = amdf.Compute();
  if (medianLength_ != 0) {
    MedianSmoothF0(results_.data(), resultCount_, medianLength_);
    CorrectOctaveJumps(results_.data(), resultCount_, params.frameStep);
  }
  return resultCount_ > 0 ? 0 : -1;
}

int cPitchDetector::prepareRawSigForAMDF(std::vector<short>& lowPassed) {
  if (!Allocate(lowPassed, static_cast<std::size_t>(raw_.n))) {
    torvi::TraceText("prepareRawSigForAMDF : N.E.M.");
    return -1;
  }
  Filterng filter;
  if (filter.IsNotValid()) {
    torvi::TraceText("prepareRawSigForAMDF : non valid filter");
    return -1;
  }
  return filter.QuickLowPassSignalFiltering(params_.f0Max, static_cast<float>(raw_.fs), raw_.n, raw_.samples.data(), lowPassed.data());
}

int cPitchDetector::cyclesDetection(const short* samples, int fs, int n, const PitchParams& params) {
  if (resultCount_ == 0) return -1;
  if (!samples || fs <= 0 || n <= 0) {
    torvi::TraceText("cyclesDetection : bad parameters");
    return -1;
  }
  // Speech cut flat at full scale is marked, and its peaks read, on a copy with the cut samples
  // restored; an EGG's closures (method 1) are its sharp edges, not its flat tops.
  const int method = params.detectionMode - 2;
  std::vector<short> restored;
  const bool wasClipped = method != 1 && torvi::dsp::RestoreClippedSamples(samples, n, fs, restored);
  cCycleDetection cycles(wasClipped ? restored.data() : samples, fs, n, &params, &grid_, results_.data(), resultCount_);
  if (cycles.IsNotValid()) return -1;
  const int count = cycles.pitchDetectionByCycle(method);
  if (count <= 0) return -1;
  cycles.computeAmplitudes();
  if (wasClipped)
    for (int r = 0; r < count; ++r) cycles.GetCycles()[r].amplitude *= torvi::dsp::kRestoredScale;
  std::vector<PitchPeriod> records;
  if (!Allocate(records, static_cast<std::size_t>(count + kSpareRecords))) {
    torvi::TraceText("cyclesDetection : N.E.M");
    return -1;
  }
  std::copy(cycles.GetCycles(), cycles.GetCycles() + count, records.begin());
  for (PitchPeriod& r : records) {
    if (r.f0 > params.f0Max) r.f0 = 0;
  }
  results_.swap(records);
  resultCount_ = count;
  uncertainty_ = cycles.GetBoundaryUncertainty();
  if (!uncertainty_.empty()) uncertainty_.resize(static_cast<std::size_t>(count));
  return 0;
}

int cPitchDetector::doubleChannelPitchDetection() {
  if (!ready_) {
    torvi::TraceText("doubleChannelPitchDetection : detection not ready");
    return -1;
  }
  uncertainty_.clear();
  // The channels may have been replaced since the last run: frame sizes, homogeneity and
  // array sizes are checked again before anything is read.
  rawFrameSamples_ = static_cast<int>(static_cast<double>(raw_.fs) * params_.frameStep / 1000.0);
  filteredFrameSamples_ = static_cast<int>(static_cast<double>(filtered_.fs) * params_.frameStep / 1000.0);
  if (checkAndPrepareDoubleChannelPitchDetection() < 0) return -1;

  const int frames = voicingDecision();
  if (params_.detectionMode == 0) {
    for (int i = 0; i < frames; ++i) {
      PitchPeriod& r = results_[i];
      r.start = i * params_.frameStep;
      r.end = r.start + params_.frameStep;
      r.f0 = voicing_[i];
    }
    resultCount_ = frames;
    return 0;
  }
  if (AMDFdetection(filtered_.samples.data(), filtered_.fs, filtered_.n, params_) < 0) return -1;

  // A period shorter than 15 filtered samples is too coarse: estimate again on the raw channel.
  const float coarse = filtered_.fs / 15.0f;
  bool tooCoarse = false;
  float lowest = 0;
  for (int i = 0; i < resultCount_; ++i) {
    const float f0 = results_[i].f0;
    tooCoarse = tooCoarse || f0 > coarse;
    if (f0 > 30 && (lowest == 0 || f0 < lowest)) lowest = f0;
  }
  if (tooCoarse && lowest > 0) {
    PitchParams second = params_;
    second.f0Min = filtered_.fs / (filtered_.fs / lowest + 5);
    std::vector<short> lowPassed;
    if (prepareRawSigForAMDF(lowPassed) < 0) return -1;
    if (AMDFdetection(lowPassed.data(), raw_.fs, raw_.n, second) < 0) return -1;
  }
  if (params_.detectionMode >= 2) return cyclesDetection(raw_.samples.data(), raw_.fs, raw_.n, params_);
  return 0;
}

float cPitchDetector::lastSampleTime() const {
  return raw_.fs > 0 && raw_.n > 0 ? static_cast<float>((raw_.n - 1) * 1000.0 / raw_.fs) : 0.0f;
}

bool cPitchDetector::reserveResults(int count) {
  if (static_cast<int>(results_.size()) >= count) return true;
  try {
    results_.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void cPitchDetector::appendFailureRecords() {
  const float d = lastSampleTime();
  if (!reserveResults(resultCount_ + 2)) return;
  results_[resultCount_++] = PitchPeriod{};
  results_[resultCount_++] = PitchPeriod{d, d, -1.0f, 0, 0};
}

void cPitchDetector::finalizeResults() {
  const float d = lastSampleTime();
  bool voiced = false;
  for (int i = 0; i < resultCount_; ++i) {
    PitchPeriod& r = results_[i];
    if (r.start < 0) r = PitchPeriod{};
    else if (r.start > d) r = PitchPeriod{d, d, 0, 0, 0};
    voiced = voiced || r.f0 != 0;
  }
  if (!voiced && reserveResults(resultCount_ + 1)) results_[resultCount_++] = PitchPeriod{d, d, 1.0f, 0, 0};
  // Stable, so that the end record stays behind records it ties with; the uncertainty of each
  // record's boundaries goes with it.
  const auto before = [](const PitchPeriod& a, const PitchPeriod& b) {
    return a.start < b.start || (a.start == b.start && a.end < b.end);
  };
  if (uncertainty_.empty()) {
    std::stable_sort(results_.begin(), results_.begin() + resultCount_, before);
    return;
  }
  uncertainty_.resize(static_cast<std::size_t>(resultCount_));
  std::vector<int> order(static_cast<std::size_t>(resultCount_));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(results_[a], results_[b]); });
  std::vector<PitchPeriod> records(order.size());
  std::vector<BoundaryUncertainty> uncertainty(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    records[k] = results_[static_cast<std::size_t>(order[k])];
    uncertainty[k] = uncertainty_[static_cast<std::size_t>(order[k])];
  }
  std::copy(records.begin(), records.end(), results_.begin());
  uncertainty_.swap(uncertainty);
}

int cPitchDetector::Run() {
  if (doubleChannelPitchDetection() < 0) {
    appendFailureRecords();
    return -1;
  }
  finalizeResults();
  return 0;
}

float cPitchDetector::DetectMedianF0() {
  // A recorder's block holds a few frames of a singer who may be above the register's limit,
  // whose repetition at several periods would pass for a voice within it: its voicing rests on
  // the crossing rate alone.
  repetitionVoices_ = false;
  const int detected = doubleChannelPitchDetection();
  repetitionVoices_ = true;
  if (detected < 0 || resultCount_ == 0) return 0;
  // On a copy: the records stay as detected.
  std::vector<float> f0(static_cast<std::size_t>(resultCount_));
  for (int i = 0; i < resultCount_; ++i) f0[i] = results_[i].f0;
  const std::size_t rank = static_cast<std::size_t>(resultCount_ / 2);
  std::nth_element(f0.begin(), f0.begin() + rank, f0.end(), std::greater<float>());
  return f0[rank];
}
