/*
 * Generates speech and an EGG curve from the same glottal cycles, so that measured values can be
 * held against known ones. A layout goes through MakeEggRecording, which fills the speech, the
 * closures grouped by phonation, the curve and the F0 periods. The recording's methods then either
 * build signals from these or average the known cycle values over a time span. WriteEggRecording
 * puts the signals into one take. Times are in milliseconds.
 */
#include "EggRecording.h"

#include <cmath>

#include "DataCurve.h"
#include "DataF0Signal.h"
#include "MathIntensity.h"
#include "TakeWriter.h"

namespace torvi::test {

// Fixed seeds keep the sample repeatable. The list of pauses has one entry more than the
// phonations: three for two here, two for one in SustainedEggLayout.
SpeechLayout EggSampleLayout() {
  SpeechLayout layout;
  layout.sampleRate = 44100;
  VoiceSettings man = MaleVoice(Vowel::A);
  man.f0Hz = man.f0EndHz = 120;
  man.jitterPercent = 1.0;
  man.voicedMs = 1300;
  man.seed = 3;
  VoiceSettings again = MaleVoice(Vowel::E);
  again.f0Hz = again.f0EndHz = 135;
  again.jitterPercent = 0.6;
  again.voicedMs = 1100;
  again.seed = 4;
  layout.phonations = {man, again};
  layout.pausesMs = {400, 300, 450};
  layout.backgroundDbfs = -70;
  layout.seed = 5;
  return layout;
}

SpeechLayout SustainedEggLayout(double f0Hz, double jitterPercent, std::uint32_t seed) {
  SpeechLayout layout;
  layout.sampleRate = 44100;
  VoiceSettings man = MaleVoice(Vowel::A);
  man.f0Hz = man.f0EndHz = f0Hz;
  man.jitterPercent = jitterPercent;
  man.voicedMs = 1600;
  man.seed = seed;
  layout.phonations = {man};
  layout.pausesMs = {300, 300};
  layout.backgroundDbfs = -70;
  layout.seed = seed + 1;
  return layout;
}

EggRecording MakeEggRecording(const SpeechLayout& layout, const PiecewiseEggShape& shape) {
  EggRecording r;
  r.speech = MakeSyntheticSpeech(layout);
  std::vector<EggClosure> all;
  for (std::size_t i = 0; i < r.speech.cycles.size(); ++i) {
    const GlottalCycle& c = r.speech.cycles[i];
    // A new phonation begins where a cycle does not start at the previous one's end.
    if (r.groups.empty() || std::fabs(c.startMs - r.groups.back().back().timeMs) > 1e-6) r.groups.emplace_back();
    std::vector<EggClosure>& group = r.groups.back();
    if (group.empty()) group.push_back({c.startMs, c.endMs - c.startMs, c.gain});
    // The last entry was provisional, made from the previous cycle's end; now it gets this cycle's
    // length and gain. Cycles 0-8 and 8-17 ms give closures at 0, 8 and 17 with lengths 8, 9 and
    // 9, so n cycles make n + 1 closures.
    group.back() = {c.startMs, c.endMs - c.startMs, c.gain};
    group.push_back({c.endMs, c.endMs - c.startMs, c.gain});
  }
  for (const auto& group : r.groups) all.insert(all.end(), group.begin(), group.end());
  r.egg = MakePiecewiseEgg(all, shape, r.speech.sampleRate, r.speech.speech.size());
  const double middle = shape.riseMs + shape.plateauMs / 2.0;
  for (const auto& group : r.groups) {
    for (std::size_t j = 0; j + 1 < group.size(); ++j) {
      const float start = static_cast<float>(group[j].timeMs + middle);
      // Fills the pause between two phonations with a period of F0 0. Inside a group the previous
      // end and this start come from the same sum, so they are equal and nothing is added.
      if (!r.periods.empty() && r.periods.back().end < start) r.periods.push_back({r.periods.back().end, start, 0});
      r.periods.push_back({start, static_cast<float>(group[j + 1].timeMs + middle),
                           static_cast<float>(1000.0 / (group[j + 1].timeMs - group[j].timeMs))});
    }
  }
  return r;
}

std::unique_ptr<DataSignal> EggRecording::Wave() const { return SpeechSignal(speech); }

std::unique_ptr<DataSignal> EggRecording::Intensity() const {
  std::unique_ptr<DataSignal> wave = Wave();
  MathIntensity level(wave.get(), 10.0f, 1);
  level.ComputeAll();
  // Takes ownership of the curve; it may be null or empty, and both cases are met below.
  std::unique_ptr<DataCurve> curve(level.TakeCurve());
  if (!curve || curve->GetCount() == 0) {
    // A rate too low for 10 ms frames: a steady level stands in.
    curve = std::make_unique<DataCurve>();
    curve->AddPoint(0, 60, 1);
  }
  return std::make_unique<DataSignal>(FourCC("int "), wave->GetSamplingRate(), wave->GetDuration(), curve.get(), 0);
}

std::unique_ptr<DataSignal> EggRecording::Egg() const {
  auto signal = std::make_unique<DataSignal>();
  signal->InitSamples(static_cast<unsigned>(egg.sampleRate), static_cast<unsigned>(egg.samples.size()),
                      egg.samples.data());
  signal->SetDescriptor(FourCC("glo "), 1.0, nullptr, nullptr, 0, 32767);
  return signal;
}

std::unique_ptr<DataSignal> EggRecording::F0(int a, int b) const {
  std::unique_ptr<DataSignal> f0 = F0SignalFromPeriods(periods.data(), static_cast<int>(periods.size()),
                                                       static_cast<unsigned>(speech.sampleRate),
                                                       static_cast<float>(DurationMs()));
  // A null result is passed on; WriteEggRecording accepts that for this track alone.
  if (f0) f0->SetPitchSource(a, b);
  return f0;
}

// Each group is evaluated as an EGG of its own, so no cycle spans a pause. A group's last closure
// just ends the cycle before it. Cycles count by their closing instant, strictly between t0 and
// t1; with none the result is 0.
double EggRecording::TrueClosedQuotient(double t0, double t1, double level) const {
  double sum = 0;
  int n = 0;
  for (const auto& group : groups) {
    PiecewiseEgg part;
    part.closures = group;
    part.shape = egg.shape;
    for (std::size_t i = 0; i + 1 < group.size(); ++i) {
      const EggCycleTruth t = part.TruthAt(i, level);
      if (t.closingMs > t0 && t.closingMs < t1) {
        sum += t.closedQuotient;
        ++n;
      }
    }
  }
  return n > 0 ? sum / n : 0;
}

// Mean of the cycles' own F0, not cycles per time: 100 and 200 Hz give 150. A start at t0 counts
// and one at t1 does not, so adjoining spans share no cycle.
double EggRecording::TrueMeanF0(double t0, double t1) const {
  double sum = 0;
  int n = 0;
  for (const GlottalCycle& c : speech.cycles) {
    if (c.startMs >= t0 && c.startMs < t1) {
      sum += c.f0Hz;
      ++n;
    }
  }
  return n > 0 ? sum / n : 0;
}

// Mean absolute difference of neighbouring periods, in percent of the mean period. Periods of 8.0,
// 8.2 and 8.1 ms differ by 0.15 on average, over a mean of 8.1: about 1.85.
double EggRecording::TrueJitterFactor(double t0, double t1) const {
  double differences = 0, periodsSum = 0;
  int pairs = 0, count = 0;
  for (std::size_t i = 0; i < speech.cycles.size(); ++i) {
    const GlottalCycle& c = speech.cycles[i];
    if (c.startMs < t0 || c.startMs >= t1) continue;
    periodsSum += c.endMs - c.startMs;
    ++count;
    // A pair needs the next cycle to begin where this one ends, which leaves out pauses, and to
    // begin before t1, so that both its periods are in the sum.
    if (i + 1 < speech.cycles.size() && std::fabs(speech.cycles[i + 1].startMs - c.endMs) < 1e-6 &&
        speech.cycles[i + 1].startMs < t1) {
      differences += std::fabs((speech.cycles[i + 1].endMs - speech.cycles[i + 1].startMs) - (c.endMs - c.startMs));
      ++pairs;
    }
  }
  if (pairs == 0 || count == 0) return 0;
  return differences / pairs / (periodsSum / count) * 100;
}

bool WriteEggRecording(const EggRecording& recording, const std::string& stem, bool withF0, int a, int b) {
  TakeWriter take("EGG sample", "[SAMPLE][Egg][1][40][generated speech and EGG][][]");
  std::unique_ptr<DataSignal> tracks[] = {recording.Wave(), recording.Intensity(), recording.Egg(),
                                          withF0 ? recording.F0(a, b) : nullptr};
  // The F0 track must stay last: slot 3 may be null and is skipped, while a null in another slot
  // returns false before anything is written.
  for (auto& signal : tracks) {
    if (signal) take.Add(std::move(signal));
    else if (&signal != &tracks[3]) return false;
  }
  return take.Write(stem);
}

}  // namespace torvi::test
