// The F0 detector on voices of PulseTrainVoice's make (LF-like pulses laid from
// a list of closures, measured formant averages, white noise): the frame
// reading and both cycle modes, set up as the voice profile and the melody
// analysis set them up, on vowels whose second harmonic sits on the first
// formant and on voices whose periods alternate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DspCutFundamental.h"
#include "DspFiltering.h"
#include "DspPitch.h"
#include "PulseTrainVoice.h"

using torvi::test::MakePulseTrainVoice;
using torvi::test::PulseTrainSettings;
using torvi::test::SyntheticVoice;
using torvi::test::Talker;
using torvi::test::Vowel;

namespace {

// How a reader sets the detector up.
enum class Reader {
  ProfileFrames,  // one channel low-passed at the register's 650 Hz, frame mode,
                  // median 5
  ProfileCycles,  // the same channel, cycles marked (mode 4), median 3
  Melody,         // a band-pass copy from 0.75 f0Min to 1.25 f0Max, frame mode, median
                  // 3
};

struct Reading {
  double meanF0 = 0;        // over the voiced records whose middle lies in the phonation's middle
  std::vector<double> f0s;  // those records' F0
};

Reading ReadF0(const SyntheticVoice &v, Reader reader, float f0Min = 50, float f0Max = 650) {
  const int n = static_cast<int>(v.speech.size());
  std::vector<short> band;
  std::unique_ptr<cPitchDetector> d;
  if (reader == Reader::Melody) {
    band.resize(v.speech.size());
    Filterng filter;
    if (filter.BilinearFilter(std::max(0.75f * f0Min, 50.0f), std::max(1.25f * f0Max, 100.0f),
                              static_cast<float>(v.sampleRate), n, v.speech.data(), band.data(), 2, 3, 4) != 0)
      return {};
    d = std::make_unique<cPitchDetector>(v.sampleRate, n, v.speech.data(), v.sampleRate, n, band.data(), short{0},
                                         short{1}, short{0}, short{1});
    d->SetVxMode(1);
    d->SetDetectionMode(1);
    d->SetMedianSize(3);
  } else {
    d = std::make_unique<cPitchDetector>(v.sampleRate, n, v.speech.data(), short{0}, short{1}, 30.0f, f0Max, short{1});
    d->SetDetectionMode(reader == Reader::ProfileFrames ? 1 : 4);
    d->SetMedianSize(reader == Reader::ProfileFrames ? 5 : 3);
  }
  d->SetGrainSize(1);
  d->SetPitchLimits(f0Min, f0Max);
  Reading r;
  if (d->Run() != 0) return r;
  const double from = v.cycles.front().startMs + 200, to = v.cycles.back().endMs - 200;
  double sum = 0;
  for (int i = 0; i < d->GetResultCount(); ++i) {
    const PitchPeriod &p = d->GetResults()[i];
    const double middle = (p.start + p.end) / 2;
    if (p.f0 <= 0 || middle < from || middle > to) continue;
    sum += p.f0;
    r.f0s.push_back(p.f0);
  }
  if (!r.f0s.empty()) r.meanF0 = sum / static_cast<double>(r.f0s.size());
  return r;
}

double MedianF0(const SyntheticVoice &v, Reader reader, float f0Min, float f0Max) {
  const std::vector<double> f0 = ReadF0(v, reader, f0Min, f0Max).f0s;
  if (f0.empty()) return 0;
  std::vector<double> sorted = f0;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  return sorted[sorted.size() / 2];
}

double TrueMeanF0(const SyntheticVoice &v) {
  const double from = v.cycles.front().startMs + 200, to = v.cycles.back().endMs - 200;
  double sum = 0;
  int count = 0;
  for (const auto &c : v.cycles) {
    if (c.startMs < from || c.endMs > to) continue;
    sum += c.f0Hz;
    ++count;
  }
  return count > 0 ? sum / count : 0;
}

// The pulse pressed (a short open phase, rich in its second harmonic) or not,
// the first formant narrow or not.
PulseTrainSettings OnFirstFormant(double f0, Vowel vowel, double f1, Talker talker, bool pressed, std::uint32_t seed) {
  PulseTrainSettings s;
  s.f0Hz = f0;
  s.vowel = vowel;
  s.firstFormantHz = f1;
  s.talker = talker;
  s.sampleRate = seed % 2 == 1 ? 44100 : 48000;
  s.jitterPercent = 0.4;
  s.shimmerPercent = 2;
  s.snrDb = seed % 2 == 1 ? 200 : 35;
  s.seed = seed;
  if (pressed) {
    s.peakFlowAt = 0.30;
    s.closureAt = 0.45;
    s.firstBandwidthHz = 40;
  }
  return s;
}

}  // namespace

// Where the second harmonic sits on the first formant, the half period repeats
// nearly as well as the period: a /u/ at 160 Hz was read at 320 Hz, an /o/ at
// 234 Hz at 468 Hz. The cycles and the melody's frames are read within 1 % of
// the truth in the mean, the profile's frames in the median (a few of them may
// still read the octave).
TEST(PulseTrainF0, SecondHarmonicOnTheFirstFormantIsNotTakenForF0) {
  struct Vowels {
    Vowel vowel;
    double f1;
    std::vector<double> f0s;
  };
  const std::vector<Vowels> table = {{Vowel::U, 300, {150, 155, 160, 166}}, {Vowel::O, 450, {225, 234, 242}}};
  int off = 0, reads = 0;
  double error = 0;
  for (const Vowels &row : table) {
    for (const double f0 : row.f0s) {
      for (const Talker talker : {Talker::Man, Talker::Woman}) {
        for (const bool pressed : {false, true}) {
          const std::uint32_t seed = talker == Talker::Man ? 1u : 2u;
          const SyntheticVoice v = MakePulseTrainVoice(OnFirstFormant(f0, row.vowel, row.f1, talker, pressed, seed));
          const double truth = TrueMeanF0(v);
          const std::string name = std::to_string(f0) + " Hz, F1 " + std::to_string(row.f1) + ", talker " +
                                   std::to_string(static_cast<int>(talker)) + (pressed ? ", pressed" : "") + ", seed " +
                                   std::to_string(seed);
          const double cycles = ReadF0(v, Reader::ProfileCycles).meanF0;
          const double melody = ReadF0(v, Reader::Melody, 75, 500).meanF0;
          const double frames = MedianF0(v, Reader::ProfileFrames, 50, 650);
          for (const double read : {cycles, melody, frames}) {
            const double e = std::fabs(read - truth) / truth * 100;
            error += e;
            off += e > 1 ? 1 : 0;
            ++reads;
          }
          EXPECT_NEAR(cycles, truth, 0.01 * truth) << name << ", cycles";
          EXPECT_NEAR(melody, truth, 0.01 * truth) << name << ", melody frames";
          EXPECT_NEAR(frames, truth, 0.01 * truth) << name << ", profile frames";
        }
      }
    }
  }
  std::printf(
      "second harmonic on F1: %d of %d reads off by more than 1 %%, "
      "mean |error| %.3f %%\n",
      off, reads, error / reads);
}

// Periods that alternate long and short repeat exactly only after two of them:
// a voice alternating by 2 % at 130 Hz was read at 65 Hz. It is read at its F0,
// as are smaller alternations. On a high voice the harmonics lie far apart, and
// a first formant halfway between two of them (a woman's /o/ at 380 Hz) lifts
// the alternation's sideband there above both. A woman's /a/ at 500 Hz, whose
// first formant lifts the second harmonic far above the first, got no F0 at
// all: the register's band held too little of it to pass the level, and it
// repeats after half its period well enough to pass for a voice above the
// register. The melody reads it with a ceiling above its short periods.
TEST(PulseTrainF0, AlternatingPeriodsAreReadAtTheirF0) {
  int off = 0, voices = 0;
  for (const double alternation : {1.0, 1.5, 2.0, 2.5, 3.0}) {
    for (const double f0 : {130.0, 210.0, 380.0, 500.0}) {
      // A man's /a/ with a little noise, a woman's /e/, /o/ and /a/ without.
      const std::uint32_t seed = f0 < 180 ? 3u : f0 < 300 ? 4u : f0 < 450 ? 5u : 6u;
      PulseTrainSettings s;
      s.f0Hz = f0;
      s.alternationPercent = alternation;
      s.vowel = seed == 3 || seed == 6 ? Vowel::A : seed == 4 ? Vowel::E : Vowel::O;
      s.talker = f0 < 180 ? Talker::Man : Talker::Woman;
      s.sampleRate = seed == 3 ? 44100 : 48000;
      s.snrDb = seed == 3 ? 40 : 200;
      s.seed = seed;
      const SyntheticVoice v = MakePulseTrainVoice(s);
      const double truth = TrueMeanF0(v);
      for (const Reader reader : {Reader::ProfileFrames, Reader::ProfileCycles, Reader::Melody}) {
        const Reading r = reader == Reader::Melody ? ReadF0(v, reader, 75, f0 < 450 ? 500 : 650) : ReadF0(v, reader);
        ++voices;
        if (std::fabs(r.meanF0 - truth) > 0.01 * truth) ++off;
        EXPECT_NEAR(r.meanF0, truth, 0.01 * truth)
            << alternation << " % at " << f0 << " Hz, seed " << seed << ", reader " << static_cast<int>(reader);
      }
    }
  }
  std::printf("alternation: %d of %d reads off by more than 1 %%\n", off, voices);
}

// A high voice alternating by 3 % whose first two formants sit on the sidebands
// either side of its second harmonic (halfway between F0's first and second, and
// between its second and third) lifts both above their neighbours: a woman's /o/
// and /u/ at 414 to 460 Hz, their first formant raised to 1.5 F0, were read at
// half their F0 on some rates and noises. Only the sideband past F0's third shows
// how little the alternation puts between; the harmonic at half F0 lies far below
// F0's first.
TEST(PulseTrainF0, AnAlternationWhoseSidebandsTwoFormantsLiftIsReadAtItsF0) {
  struct Row {
    double f0;
    Vowel vowel;
    double snr;
    int rate;
    std::uint32_t seed;
  };
  const Row table[] = {{414, Vowel::O, 200, 44100, 914}, {414, Vowel::O, 30, 48000, 915},
                       {442, Vowel::U, 30, 44100, 934},  {442, Vowel::U, 20, 44100, 936},
                       {460, Vowel::O, 200, 44100, 1004}, {460, Vowel::O, 20, 48000, 1007}};
  for (const Row &row : table) {
    PulseTrainSettings s;
    s.f0Hz = row.f0;
    s.alternationPercent = 3;
    s.vowel = row.vowel;
    s.talker = Talker::Woman;
    s.firstFormantHz = 1.5 * row.f0;
    s.snrDb = row.snr;
    s.sampleRate = row.rate;
    s.leadMs = s.tailMs = 300;
    s.voicedMs = 1600;
    s.shimmerPercent = 2;
    s.seed = row.seed;
    const SyntheticVoice v = MakePulseTrainVoice(s);
    const double truth = TrueMeanF0(v);
    for (const Reader reader : {Reader::ProfileFrames, Reader::ProfileCycles}) {
      EXPECT_NEAR(ReadF0(v, reader).meanF0, truth, 0.01 * truth)
          << row.f0 << " Hz, " << row.snr << " dB, " << row.rate << " Hz, reader " << static_cast<int>(reader);
    }
  }
}

// A voice whose periods alternate is read at two periods by its frames; when its
// gains also follow a pattern over four cycles (here every other pair of cycles
// a few percent louder, as a generator placing its pulses on the sampling grid
// may leave), the spectrum shows faint harmonics of the four-cycle period as
// well, clear of the noise, and a few frames reading one period made the run
// look mixed: a woman's /o/ alternating at 240 Hz was read at 60 Hz. Rates and
// F0 on and off the sampling grid.
TEST(PulseTrainF0, AFourCyclePatternOfAlternatingPeriodsIsNotTakenForTheirPeriod) {
  struct Row {
    double f0;
    int rate;
  };
  // 240 Hz: two periods fall between samples at 44.1 kHz, four on one; 239.7 Hz the same at 48 kHz.
  const std::vector<Row> table = {{240, 44100}, {241, 44100}, {239.7, 48000}};
  for (const Row &row : table) {
    for (const double alternation : {1.0, 3.0}) {
      PulseTrainSettings s;
      s.f0Hz = row.f0;
      s.alternationPercent = alternation;
      s.vowel = Vowel::O;
      s.talker = Talker::Woman;
      s.sampleRate = row.rate;
      s.seed = 4;
      SyntheticVoice v = MakePulseTrainVoice(s);
      std::size_t cycle = 0;
      for (std::size_t k = 0; k < v.speech.size(); ++k) {
        const double ms = 1000.0 * static_cast<double>(k) / row.rate;
        while (cycle + 1 < v.cycles.size() && v.cycles[cycle + 1].startMs <= ms) ++cycle;
        if (ms >= v.cycles.front().startMs && cycle % 4 >= 2)
          v.speech[k] = static_cast<std::int16_t>(std::lround(v.speech[k] * 1.05));
      }
      const double truth = TrueMeanF0(v);
      for (const Reader reader : {Reader::ProfileFrames, Reader::ProfileCycles}) {
        EXPECT_NEAR(ReadF0(v, reader).meanF0, truth, 0.01 * truth)
            << alternation << " % at " << row.f0 << " Hz, " << row.rate << " Hz, reader " << static_cast<int>(reader);
      }
    }
  }
}

// A pressed woman's /e/ at 330 Hz whose narrow first formant sits on the second harmonic repeats
// at half its period nearly as well as at the period (0.99 and 0.9998): judged on repetition
// alone, every stretch of it was a voice above a 650 Hz register, and the saved F0 of a recorder
// (each stretch read at its own period) and the profile's periods (a voice above the register
// unvoiced) lost the whole vowel. Its odd harmonics, weak as they are, are its own: both keep
// the voice at its F0, as they do a 700 Hz voice's subharmonic reading, clean and at 20 dB.
TEST(PulseTrainF0, AVoiceWhoseSecondHarmonicDominatesIsNoVoiceAboveTheRegister) {
  struct Case {
    double f0;
    bool above;  // the voice lies above the register's 650 Hz
    double snr;
  };
  for (const Case& c : {Case{330, false, 200}, Case{345, false, 200}, Case{700, true, 200}, Case{700, true, 20}}) {
    PulseTrainSettings s = torvi::test::PressedOnSecondHarmonic(c.f0, Vowel::E, 60, 44100, 1);
    if (c.above) s.firstFormantHz = 0;
    s.snrDb = c.snr;
    const SyntheticVoice v = MakePulseTrainVoice(s);
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz at " << c.snr << " dB");
    const int n = static_cast<int>(v.speech.size());
    cPitchDetector d(v.sampleRate, n, v.speech.data(), short{0}, short{1}, 0.0f, 650.0f, short{1});
    d.SetDetectionMode(4);
    d.SetMedianSize(3);
    d.SetGrainSize(1);
    d.SetPitchLimits(50, 650);
    ASSERT_EQ(d.Run(), 0);
    const std::vector<PitchPeriod> marked(d.GetResults(), d.GetResults() + d.GetResultCount());
    std::vector<PitchPeriod> followed = marked, unvoiced = marked;
    FollowStretchF0(followed, v.speech.data(), n, v.sampleRate, 650);
    UnvoiceAboveLimit(unvoiced, v.speech.data(), n, v.sampleRate, 650);
    const double truth = TrueMeanF0(v), from = v.cycles.front().startMs + 200, to = v.cycles.back().endMs - 200;
    for (const std::vector<PitchPeriod>* records : {&followed, &unvoiced}) {
      int voiced = 0, middle = 0, off = 0;
      for (const PitchPeriod& p : *records) {
        if (p.start < from || p.end > to) continue;
        ++middle;
        if (!(p.f0 > 0)) continue;
        ++voiced;
        off += std::fabs(p.f0 - truth) > 0.2 * truth ? 1 : 0;
      }
      ASSERT_GT(middle, 0);
      if (c.above) {
        // What is left of it lies at or above the register, never below it.
        for (const PitchPeriod& p : *records) EXPECT_TRUE(!(p.f0 > 0) || p.f0 >= 650 || p.start < from || p.end > to) << p.f0;
      } else {
        EXPECT_EQ(voiced, middle) << (records == &followed ? "followed" : "unvoiced above");
        EXPECT_EQ(off, 0) << (records == &followed ? "followed" : "unvoiced above");
      }
    }
  }
}
