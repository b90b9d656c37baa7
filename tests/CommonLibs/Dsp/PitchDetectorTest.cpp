// The F0 detector against synthetic voices whose cycles are known, and its error paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "DspPitch.h"
#include "SyntheticVoice.h"
#include "Trace.h"

using torvi::test::F0Contour;
using torvi::test::MakeSyntheticVoice;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

namespace {

// The voice quality profile's use: one channel, no high-pass, low-pass at f0Max, kind 1;
// median length 3, grain 1.
std::unique_ptr<cPitchDetector> SpeechDetector(const SyntheticVoice& v, int mode) {
  // Modes, median and grain are set after construction and before the caller's Run; the tests
  // differ only in the mode they pass.
  auto d = std::make_unique<cPitchDetector>(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(),
                                            short{0}, short{1}, 0.0f, 0.0f, short{1});
  d->SetDetectionMode(mode);
  d->SetMedianSize(3);
  d->SetGrainSize(1);
  return d;
}

// Turns a readable case name into one GoogleTest accepts: "man 100 Hz /a/ 44.1 kHz" becomes
// man_100_Hz__a__44_1_kHz. Names that differ only in punctuation would collide, and duplicates are
// refused.
std::string TestName(const char* text) {
  std::string name = text;
  for (char& c : name) {
    // Without the cast a negative char would be undefined behaviour in isalnum.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Copies the records, so the list stays as it was when the detector runs again.
std::vector<PitchPeriod> Records(cPitchDetector& d) {
  return std::vector<PitchPeriod>(d.GetResults(), d.GetResults() + d.GetResultCount());
}

struct FrameCase {
  const char* name;
  VoiceSettings voice;
  // Allowed error of each frame, in percent of the true F0.
  double tolerancePercent;
};

VoiceSettings Voice(double f0, int rate, Vowel vowel = Vowel::A, double formantScale = 1.0) {
  VoiceSettings s;
  // Start and end are equal, so a glide has to set its own end frequency, as the case from 120 to
  // 240 Hz does.
  s.f0Hz = s.f0EndHz = f0;
  s.sampleRate = rate;
  s.vowel = vowel;
  s.formantScale = formantScale;
  s.backgroundDbfs = -66;  // a quiet room, so silence is not digital zero
  return s;
}

// Takes the settings by value and returns the changed copy, so a variant fits in one expression of
// a table. Only lambdas without captures convert to this function pointer.
VoiceSettings With(VoiceSettings s, void (*change)(VoiceSettings&)) {
  change(s);
  return s;
}

// A recording made quietly: its largest sample at peak of full scale (the room as quiet as ever).
VoiceSettings Quiet(VoiceSettings s, double peak) {
  // A peak of 0.05 is 20 log10(0.05) = -26 dB and one of 0.02 is -34 dB, the figures in the case
  // names.
  s.peakLevel = peak;
  return s;
}

std::vector<FrameCase> FrameCases() {
  return {
      {"man 100 Hz /a/ 44.1 kHz", Voice(100, 44100), 1.0},
      {"woman 220 Hz /i/ 44.1 kHz", Voice(220, 44100, Vowel::I, 1.15), 1.0},
      {"man 100 Hz /o/ 22.05 kHz", Voice(100, 22050, Vowel::O), 1.0},
      {"woman 220 Hz /e/ 22.05 kHz", Voice(220, 22050, Vowel::E, 1.15), 1.0},
      {"low man 80 Hz /u/", Voice(80, 44100, Vowel::U), 1.0},
      {"child 300 Hz /a/", Voice(300, 44100, Vowel::A, 1.3), 1.0},
      {"child 400 Hz /i/ 22.05 kHz", Voice(400, 22050, Vowel::I, 1.3), 1.0},
      {"HNR 20 dB", With(Voice(150, 44100), [](VoiceSettings& s) { s.hnrDb = 20; }), 1.0},
      {"shimmer 8 %", With(Voice(130, 44100), [](VoiceSettings& s) { s.shimmerPercent = 8; }), 1.0},
      // A frame's F0 is the mean over about three cycles: with jitter or a moving F0 the
      // frame and the cycles it is compared with differ by more than the sampling.
      {"jitter 2 %", With(Voice(120, 44100), [](VoiceSettings& s) { s.jitterPercent = 2; }), 2.5},
      {"glide 120 to 240 Hz",
       With(Voice(120, 44100), [](VoiceSettings& s) { s.contour = F0Contour::Glide; s.f0EndHz = 240; }), 2.0},
      // Under the absolute energy floor: voiced where the frames repeat, near the loudest one.
      {"woman 230 Hz /a/ 26 dB below full scale", Quiet(Voice(230, 44100, Vowel::A, 1.15), 0.05), 1.0},
      {"man 110 Hz /a/ 34 dB below full scale", Quiet(Voice(110, 44100), 0.02), 1.0},
  };
}

}  // namespace

class FrameF0 : public testing::TestWithParam<FrameCase> {};

// Mode 1: every frame whose AMDF span lies within the phonation carries the true F0, and every
// frame whose window lies in the silence around it is unvoiced.
TEST_P(FrameF0, MatchesTheRealisedCyclesAndSilenceStaysUnvoiced) {
  const SyntheticVoice v = MakeSyntheticVoice(GetParam().voice);
  auto d = SpeechDetector(v, 1);
  ASSERT_EQ(d->IsNotValid(), 0);
  ASSERT_EQ(d->Run(), 0);
  const auto records = Records(*d);
  // 20 ms. A frame near the end of the voice may end inside it and still look past it, so the span
  // to be checked is longer than the frame.
  const double longestPeriod = 1000.0 / 50;  // the AMDF looks up to one 50 Hz period further
  int checked = 0, silent = 0;
  for (const PitchPeriod& r : records) {
    const double spanEnd = r.end + longestPeriod;
    if (r.start >= v.cycles.front().startMs && spanEnd <= v.cycles.back().endMs) {
      // The truth is averaged over the frame plus one cycle, the stretch the estimate draws on.
      // For a glide, the value at the start of the frame would be too low.
      const double truth = v.MeanF0(r.start, r.end + 1000.0 / v.F0At(r.start));
      // A voiced frame taken for unvoiced ends the test here, before its zero is compared with the
      // true F0.
      ASSERT_GT(r.f0, 0) << "frame at " << r.start << " ms";
      EXPECT_NEAR(r.f0, truth, truth * GetParam().tolerancePercent / 100) << "frame at " << r.start << " ms";
      ++checked;
    }
    // Frames within 5 ms of the edges of the voice are left out, since either answer can be right
    // there.
    if (r.end < v.phonationStartMs - 5 || r.start > v.phonationEndMs + 5) {
      EXPECT_EQ(r.f0, 0) << "frame at " << r.start << " ms";
      ++silent;
    }
  }
  // Lower limits for both counts, so the test cannot pass because its conditions selected no
  // frames.
  EXPECT_GT(checked, 80);
  EXPECT_GT(silent, 25);
  // A last record with F0 exactly 1 marks a signal without any voice, so it must not appear here.
  EXPECT_NE(records.back().f0, 1.0f) << "no end record for a voiced signal";
}

INSTANTIATE_TEST_SUITE_P(Voices, FrameF0, testing::ValuesIn(FrameCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// Steps of F0: frames away from a step carry the step's F0.
TEST(PitchDetector, FollowsSteppedF0) {
  VoiceSettings s = Voice(110, 44100);
  s.contour = F0Contour::Steps;
  s.stepsHz = {110, 165, 220, 147};
  s.voicedMs = 1600;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  auto d = SpeechDetector(v, 1);
  ASSERT_EQ(d->Run(), 0);
  int checked = 0;
  for (const PitchPeriod& r : Records(*d)) {
    // The end is moved on by 20 ms, one period at 50 Hz, because the estimate looks that far
    // beyond the frame.
    const double from = r.start, to = r.end + 20;
    if (from < v.cycles.front().startMs || to > v.cycles.back().endMs) continue;
    // F0 is constant within a step, so different values at the two ends mean that a step lies
    // between them and no single F0 is right.
    if (std::fabs(v.F0At(from) - v.F0At(to)) > 0.01) continue;  // straddles a step
    EXPECT_NEAR(r.f0, v.F0At(from), v.F0At(from) * 0.01) << "frame at " << r.start << " ms";
    ++checked;
  }
  EXPECT_GT(checked, 120);
}

namespace {

// Result of comparing cycle records with the true cycles. Matched equals interior when no voiced
// record inside the voice is left without a cycle.
struct CycleMatch {
  int matched = 0;
  int interior = 0;
  double worstBoundaryMs = 0;   // spread of the boundaries around their constant lag on the closures
  double worstPeriodSamples = 0;
};

// Cycle records against the true closures: each voiced record lying within the phonation starts
// at a fixed lag after (or before) a true closure and lasts that cycle's period.
CycleMatch MatchCycles(const std::vector<PitchPeriod>& records, const SyntheticVoice& v) {
  // Works in two passes: the first measures how far each record starts from its nearest closure
  // and takes the median as the constant lag, the second removes that lag and compares each record
  // with the cycle now nearest.
  CycleMatch m;
  std::vector<double> lags;
  std::vector<const PitchPeriod*> interior;
  for (const PitchPeriod& r : records) {
    if (r.f0 <= 0 || r.start < v.cycles.front().startMs || r.end > v.cycles.back().endMs) continue;
    // Points into the caller's list, which does not change while this function runs.
    interior.push_back(&r);
    double best = 1e9;
    for (const auto& c : v.cycles) {
      // Distances are compared by size but kept with their sign, because the marked feature may
      // come before or after the closure.
      if (std::fabs(r.start - c.startMs) < std::fabs(best)) best = r.start - c.startMs;
    }
    lags.push_back(best);
  }
  m.interior = static_cast<int>(interior.size());
  // Without voiced records there is no median to take; the zero counts then fail the caller's
  // checks.
  if (lags.empty()) return m;
  std::vector<double> sorted = lags;
  // The median holds even if a few records were paired with the wrong closure, while a mean would
  // be pulled by them.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double lag = sorted[sorted.size() / 2];
  const double msPerSample = 1000.0 / v.sampleRate;
  for (const PitchPeriod* r : interior) {
    std::size_t nearest = 0;
    for (std::size_t j = 1; j < v.cycles.size(); ++j) {
      if (std::fabs(r->start - lag - v.cycles[j].startMs) < std::fabs(r->start - lag - v.cycles[nearest].startMs)) nearest = j;
    }
    const auto& c = v.cycles[nearest];
    // More than a quarter of a cycle away is no match. Such a record still counts as interior, so
    // the caller sees it as a difference between the two counts.
    if (std::fabs(r->start - lag - c.startMs) > 0.25 * (c.endMs - c.startMs)) continue;
    m.worstBoundaryMs = std::max(m.worstBoundaryMs, std::fabs(r->start - lag - c.startMs));
    const double periodError = (r->end - r->start) - (c.endMs - c.startMs);
    // Expressed in samples, so one limit suits each sampling rate: at 44100 Hz a sample is 0.0227
    // ms.
    m.worstPeriodSamples = std::max(m.worstPeriodSamples, std::fabs(periodError) / msPerSample);
    ++m.matched;
  }
  return m;
}

struct CycleCase {
  const char* name;
  VoiceSettings voice;
  // The feature that marks the cycles: 2 for minima, 3 for maxima, 4 for zero crossings.
  int mode;
  double boundarySamples;  // allowed spread of the boundaries
};

std::vector<CycleCase> CycleCases() {
  // A mildly irregular voice, with cycles that vary in length and height and a little noise. Marks
  // must follow the real closures here and not an even grid.
  auto jittered = [](VoiceSettings s) {
    s.jitterPercent = 1;
    s.shimmerPercent = 5;
    s.hnrDb = 30;
    return s;
  };
  return {
      {"minima man 100 Hz", Voice(100, 44100), 2, 3},
      {"minima woman 220 Hz jitter", jittered(Voice(220, 44100, Vowel::E, 1.15)), 2, 5},
      {"minima 100 Hz 22.05 kHz", Voice(100, 22050), 2, 3},
      {"maxima man 110 Hz", Voice(110, 44100, Vowel::O), 3, 3},
      {"zero crossings man 100 Hz", Voice(100, 44100), 4, 2},
      {"zero crossings child 300 Hz jitter", jittered(Voice(300, 44100, Vowel::A, 1.3)), 4, 2},
      {"minima child 400 Hz /a/ 30 dB below full scale", Quiet(Voice(400, 44100, Vowel::A, 1.3), 0.03), 2, 3},
  };
}

}  // namespace

class CycleF0 : public testing::TestWithParam<CycleCase> {};

// Modes 2 to 4: one record per glottal cycle, its boundaries on the true closure instants (up to
// a constant lag of the marked feature) and its duration the true period within a few samples.
TEST_P(CycleF0, CyclesFallOnTheTrueClosures) {
  const SyntheticVoice v = MakeSyntheticVoice(GetParam().voice);
  auto d = SpeechDetector(v, GetParam().mode);
  ASSERT_EQ(d->Run(), 0);
  const auto records = Records(*d);
  const CycleMatch m = MatchCycles(records, v);
  // Up to 5 % of the cycles may go without a record, but the next check allows no record without a
  // cycle.
  EXPECT_GE(m.matched, static_cast<int>(0.95 * v.cycles.size()));
  EXPECT_EQ(m.matched, m.interior);
  const double msPerSample = 1000.0 / v.sampleRate;
  // The table gives samples and the match gives ms: 3 samples at 44100 Hz are 0.068 ms.
  EXPECT_LE(m.worstBoundaryMs, GetParam().boundarySamples * msPerSample);
  // A period is the difference of two boundaries, and each may be off by the allowed amount in
  // opposite directions.
  EXPECT_LE(m.worstPeriodSamples, 2 * GetParam().boundarySamples);
  for (std::size_t i = 1; i < records.size(); ++i) {
    // Compared exactly: a record begins at the very value where the one before it ended, so
    // unvoiced stretches have records too and no time is lost or counted twice.
    EXPECT_EQ(records[i].start, records[i - 1].end) << "cycle records tile the signal";
  }
  for (const PitchPeriod& r : records) {
    if (r.f0 > 0) {
      // Holds only for voiced records: a positive amplitude, and a peak that lies within the cycle
      // it belongs to.
      EXPECT_GT(r.amplitude, 0);
      EXPECT_GE(r.peakTime, r.start);
      EXPECT_LE(r.peakTime, r.end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, CycleF0, testing::ValuesIn(CycleCases()),
                         [](const auto& info) { return TestName(info.param.name); });

// Method 1 on an EGG that is voiced from the first sample to the last: the walks reach both ends
// of the signal without reading outside it, and the cycles fall on the closures.
TEST(PitchDetector, EggVoicedAtBothEnds) {
  VoiceSettings s = Voice(140, 44100);
  // No silence on either side, so the first and the last cycle touch the ends of the buffer.
  s.silenceBeforeMs = 0;
  s.silenceAfterMs = 0;
  s.voicedMs = 800;
  s.jitterPercent = 0.5;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  // The code must have four characters, hence the space that pads it.
  cPitchDetector d(v.sampleRate, static_cast<int>(v.egg.size()), v.egg.data(), 0.0f, FourCC("glo "));
  ASSERT_EQ(d.IsNotValid(), 0);
  d.SetDetectionMode(3);
  d.SetVoicingWeights(0.5f, 0.3f);
  d.SetMedianSize(3);
  d.SetPitchLimits(50, 400);
  ASSERT_EQ(d.Run(), 0);
  const auto records = Records(d);
  const CycleMatch m = MatchCycles(records, v);
  // Looser than for speech, as the cycles cut by the ends of the signal may be missed.
  EXPECT_GE(m.matched, static_cast<int>(0.9 * v.cycles.size()));
  EXPECT_LE(m.worstPeriodSamples, 8);
  // The last record may not end after the signal; the thousandth of a ms allows for float
  // rounding.
  EXPECT_LE(records.back().end, v.DurationMs() + 1e-3);
}

TEST(PitchDetector, FullyUnvoicedSignalEndsWithTheEndRecord) {
  VoiceSettings s = Voice(100, 16000);
  // A voice of zero length leaves only the background noise.
  s.voicedMs = 0;
  s.backgroundDbfs = -50;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  for (int mode : {1, 2}) {
    auto d = SpeechDetector(v, mode);
    ASSERT_EQ(d->Run(), 0);
    const auto records = Records(*d);
    // At least one frame and the end record, which also makes the last element and the loop bound
    // below valid.
    ASSERT_GE(records.size(), 2u);
    // Time of the last sample, not the length of the signal: n samples end at (n - 1) x 1000 /
    // rate.
    const float last = static_cast<float>((v.speech.size() - 1) * 1000.0 / v.sampleRate);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].f0, 0);
    EXPECT_EQ(records.back().start, last);
    EXPECT_EQ(records.back().end, last);
    // The end record has no length, and its F0 of 1 is a mark and not a frequency. Code that
    // averages F0 over the records has to leave it out.
    EXPECT_EQ(records.back().f0, 1.0f);
  }
}

TEST(PitchDetector, VoicingOnlyModeGivesTheFlagOfEachFrame) {
  // In mode 0 the F0 field holds 1 for a voiced frame and -1 for an unvoiced one. The unvoiced
  // mark is therefore not the 0 of the other modes, and a test for "not zero" would take each
  // frame as voiced.
  const SyntheticVoice v = MakeSyntheticVoice(Voice(120, 16000));
  auto d = SpeechDetector(v, 0);
  ASSERT_EQ(d->Run(), 0);
  for (const PitchPeriod& r : Records(*d)) {
    EXPECT_NEAR(r.end - r.start, 10.0f, 1e-3);
    EXPECT_TRUE(r.f0 == 1.0f || r.f0 == -1.0f);
    // The 5 ms margin leaves the onset and the end of the voice undecided; frames wholly outside
    // it have to be unvoiced without any margin.
    if (r.start > v.phonationStartMs + 5 && r.end < v.phonationEndMs - 5) {
      EXPECT_EQ(r.f0, 1.0f) << "frame at " << r.start;
    }
    if (r.end < v.phonationStartMs || r.start > v.phonationEndMs) {
      EXPECT_EQ(r.f0, -1.0f) << "frame at " << r.start;
    }
  }
}

// A high voice with a strong upper formant crosses zero as often as a fricative (480 Hz with its
// sixth harmonic at 2880 Hz twice as strong: over a quarter of the samples change side); it is
// still voiced, with its own F0, while loud noise of the same level stays unvoiced.
TEST(PitchDetector, AHighVoiceThatCrossesLikeNoiseIsVoicedAndNoiseIsNot) {
  const int rate = 22050;
  std::vector<short> voice(static_cast<std::size_t>(rate)), noise(voice.size());
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  unsigned state = 12345;
  for (std::size_t k = 0; k < voice.size(); ++k) {
    const double t = static_cast<double>(k) / rate;
    voice[k] = static_cast<short>(4000 * std::sin(2 * M_PI * 480 * t) + 8000 * std::sin(2 * M_PI * 2880 * t + 0.3));
    double sum = 0;
    for (int j = 0; j < 12; ++j) {
      // Unsigned arithmetic wraps by definition, and the generator depends on it.
      state = state * 1664525u + 1013904223u;
      // The upper 24 bits divided by 2 to the 24th give a value from 0 up to but not including 1.
      sum += (state >> 8) / 16777216.0;
    }
    // Twelve uniform values have mean 6 and variance 1, so this is close to a normal distribution
    // of deviation 6300. The voice has an RMS of sqrt(4000² / 2 + 8000² / 2) = 6325, the same
    // level, so energy cannot tell the two apart.
    noise[k] = static_cast<short>(6300 * (sum - 6));
  }
  // Confirms the premise on one 10 ms stretch: if the voice crossed zero only rarely, the test
  // below would prove nothing.
  EXPECT_GT(SettledCrossingRate(voice.data(), 220), 0.15f);
  for (const std::vector<short>* x : {&voice, &noise}) {
    cPitchDetector d(rate, static_cast<int>(x->size()), x->data(), 0, 1, 30.0f, 650.0f, 1);
    d.SetDetectionMode(1);
    d.SetMedianSize(5);
    // A zero lower limit keeps the current one. The upper limit has to lie above the 480 Hz of the
    // voice.
    d.SetPitchLimits(0, 650);
    ASSERT_EQ(d.Run(), 0);
    int voiced = 0, frames = 0;
    for (const PitchPeriod& r : Records(d)) {
      // Only the middle is judged; the first and last 100 ms may be affected by the ends of the
      // signal.
      if (r.start < 100 || r.end > 900) continue;
      ++frames;
      if (r.f0 > 0) {
        ++voiced;
        EXPECT_NEAR(r.f0, 480, 5) << "frame at " << r.start;
      }
    }
    ASSERT_GT(frames, 50);
    if (x == &voice)
      EXPECT_EQ(voiced, frames);
    else
      EXPECT_EQ(voiced, 0);
  }
}

// The filtered channel at 2205 Hz is too coarse for 220 Hz (a period under 15 samples): the
// second pass on the low-passed raw channel gives the accuracy of the raw rate.
TEST(PitchDetector, CoarseFilteredChannelIsRefinedOnTheRawChannel) {
  const SyntheticVoice v = MakeSyntheticVoice(Voice(220, 44100));
  std::vector<short> coarse;
  // Every 20th sample turns 44100 Hz into 2205 Hz, where a period of 220 Hz is only about 10
  // samples. An error of one sample would be 10 %, against the 1 % allowed below.
  for (std::size_t i = 0; i < v.speech.size(); i += 20) coarse.push_back(v.speech[i]);
  // A remainder would make the two channels differ in duration, and the detector refuses such a
  // pair.
  ASSERT_EQ(v.speech.size() % 20, 0u);
  cPitchDetector d(v.sampleRate, static_cast<int>(v.speech.size()), v.speech.data(), 2205,
                   static_cast<int>(coarse.size()), coarse.data(), 0, 1, 0, 1);
  ASSERT_EQ(d.IsNotValid(), 0);
  d.SetVxMode(1);
  d.SetDetectionMode(1);
  ASSERT_EQ(d.Run(), 0);
  int checked = 0;
  for (const PitchPeriod& r : Records(d)) {
    if (r.start < v.cycles.front().startMs || r.end + 20 > v.cycles.back().endMs) continue;
    EXPECT_NEAR(r.f0, 220, 2.2) << "frame at " << r.start << " ms";
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

TEST(PitchDetector, MedianF0LeavesTheRecordsIntact) {
  const SyntheticVoice v = MakeSyntheticVoice(Voice(180, 22050));
  auto d = SpeechDetector(v, 1);
  // Called without a Run before it, and the records are there afterwards.
  const float median = d->DetectMedianF0();
  EXPECT_NEAR(median, 180, 1.8);
  const auto records = Records(*d);
  for (const PitchPeriod& r : records) EXPECT_GE(r.f0, 0);
  std::vector<float> f0;
  for (const PitchPeriod& r : records) f0.push_back(r.f0);
  // The reference median covers all records, unvoiced zeros included, in falling order. With 100
  // records of which 50 are voiced, entry 50 would already be a zero, so a signal voiced for less
  // than half its length gives 0.
  std::sort(f0.begin(), f0.end(), std::greater<float>());
  EXPECT_EQ(median, f0[f0.size() / 2]);
  // Repeating the call gives the same value, so taking the median must leave nothing behind that
  // changes the next one.
  EXPECT_EQ(d->DetectMedianF0(), median);
}

// A second run after the channels were replaced by longer ones: the working arrays follow.
TEST(PitchDetector, SecondRunWithALongerSignal) {
  VoiceSettings s = Voice(150, 16000);
  s.voicedMs = 300;
  const SyntheticVoice shortVoice = MakeSyntheticVoice(s);
  s.voicedMs = 3000;
  const SyntheticVoice longVoice = MakeSyntheticVoice(s);
  // The same samples serve as raw and as filtered channel, which keeps the durations equal.
  cPitchDetector d(16000, static_cast<int>(shortVoice.speech.size()), shortVoice.speech.data(), 16000,
                   static_cast<int>(shortVoice.speech.size()), shortVoice.speech.data(), 0, 1, 0, 1);
  ASSERT_EQ(d.IsNotValid(), 0);
  ASSERT_EQ(d.Run(), 0);
  const int n = static_cast<int>(longVoice.speech.size());
  // Both channels are replaced before the next Run, because durations are compared again there.
  ASSERT_EQ(d.SetRawSignal(16000, n, longVoice.speech.data()), 0);
  ASSERT_EQ(d.SetFilteredSignal(16000, n, longVoice.speech.data(), 0, 1), 0);
  for (int mode : {1, 2}) {
    d.SetDetectionMode(mode);
    ASSERT_EQ(d.Run(), 0);
    const auto records = Records(d);
    // Past the end of the 300 ms voice, so these records can only come from the new signal.
    EXPECT_GT(records.back().start, 3000);
    int voiced = 0;
    for (const PitchPeriod& r : records) voiced += r.f0 > 0 ? 1 : 0;
    // Three seconds hold about 300 frames of 10 ms in mode 1 and 450 cycles of 150 Hz in mode 2.
    EXPECT_GT(voiced, mode == 1 ? 250 : 400);
  }
  // Only one channel replaced: the durations differ, and the run fails with the failure records.
  ASSERT_EQ(d.SetRawSignal(16000, static_cast<int>(shortVoice.speech.size()), shortVoice.speech.data()), 0);
  torvi::TraceCapture trace;
  EXPECT_EQ(d.Run(), -1);
  EXPECT_TRUE(trace.Contains("checkAndPrepareDoubleChannelPitchDetection : non homogeneous signals"));
  const auto records = Records(d);
  ASSERT_GE(records.size(), 2u);
  // After the failure the last record carries the time of the last sample of the raw channel, the
  // short one, although the filtered channel is still long.
  const float last = static_cast<float>((shortVoice.speech.size() - 1) * 1000.0 / 16000);
  EXPECT_EQ(records[records.size() - 2].f0, 0);
  EXPECT_EQ(records[records.size() - 2].end, 0);
  EXPECT_EQ(records.back().start, last);
  // F0 of -1 in the last record tells a failed run from a signal without voice, whose end record
  // has 1.
  EXPECT_EQ(records.back().f0, -1.0f);
}

TEST(PitchDetector, ChannelsOfDifferentDurationsAreRefused) {
  // 8000 samples at 8000 Hz last 1000 ms and 16001 at 16000 Hz last 1000.0625 ms: a single extra
  // sample is enough for a refusal.
  std::vector<short> a(8000, 0), b(16001, 0);
  torvi::TraceCapture trace;
  cPitchDetector refused(8000, 8000, a.data(), 16000, 16001, b.data(), 0, 1, 0, 1);
  EXPECT_EQ(refused.IsNotValid(), 1);
  EXPECT_TRUE(trace.Contains("checkAndPrepareDoubleChannelPitchDetection : non homogeneous signals"));
  cPitchDetector accepted(8000, 8000, a.data(), 16000, 16000, b.data(), 0, 1, 0, 1);
  EXPECT_EQ(accepted.IsNotValid(), 0);
}

TEST(PitchDetector, ConstructionAnnouncesItsVersionAndRefusesBadChannels) {
  torvi::TraceCapture trace;
  cPitchDetector d;
  // Compared with the text exactly as it is traced, spelling, tabs and line breaks included.
  EXPECT_TRUE(trace.Contains("\n\n\tPicth Detector version 3.2.2.0\n\n\n"));
  // Seven characters and the terminating zero fill the buffer completely; a longer version text
  // would need a larger one here.
  char version[8];
  d.GetVersion(version);
  EXPECT_STREQ(version, "3.2.2.0");
  // The default detector cannot run.
  EXPECT_EQ(d.Run(), -1);
  EXPECT_TRUE(trace.Contains("doubleChannelPitchDetection : detection not ready"));
  // Even a run that cannot start leaves two records, so a caller that reads the last one finds the
  // failure mark.
  ASSERT_EQ(d.GetResultCount(), 2);
  EXPECT_EQ(d.GetResults()[1].f0, -1.0f);

  std::vector<short> x(1000, 0);
  // Each constructor is tried with one bad argument. The detectors are temporaries, since only
  // their validity matters.
  EXPECT_EQ(cPitchDetector(0, 1000, x.data(), 0, 1, 0.0f, 0.0f, 1).IsNotValid(), 1);
  EXPECT_EQ(cPitchDetector(8000, 0, x.data(), 0.0f, FourCC("wave")).IsNotValid(), 1);
  EXPECT_EQ(cPitchDetector(8000, 1000, nullptr, 8000, 1000, x.data(), 0, 1, 0, 1).IsNotValid(), 1);
  EXPECT_TRUE(trace.Contains("SetRawSignal : bad parameters"));
  EXPECT_EQ(cPitchDetector(8000, 1000, x.data(), 8000, 1000, nullptr, 0, 1, 0, 1).IsNotValid(), 1);
  EXPECT_TRUE(trace.Contains("SetFilteredSignal : bad parameters"));
}

// A 103 ms signal is shorter than 20 frames: the frame step becomes 10.3 ms (10 frames).
TEST(PitchDetector, ShortSignalStretchesTheFrameToTheBuffer) {
  std::vector<short> x(1030);
  // A step of 0.2 radians per sample at 10 kHz is a sine of about 318 Hz.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<short>(8000 * std::sin(i * 0.2));
  cPitchDetector d(10000, 1030, x.data(), 0, 1, 0.0f, 0.0f, 1);
  ASSERT_EQ(d.IsNotValid(), 0);
  d.SetDetectionMode(0);
  ASSERT_EQ(d.Run(), 0);
  // The records 1 and 2 are read below.
  ASSERT_GE(d.GetResultCount(), 3);
  EXPECT_NEAR(d.GetResults()[1].start, 10.3f, 1e-4);
  EXPECT_NEAR(d.GetResults()[2].start, 20.6f, 1e-4);
}

TEST(PitchDetector, SettersRefuseOutOfRangeValues) {
  cPitchDetector d;
  torvi::TraceCapture trace;
  EXPECT_EQ(d.SetPitchLimits(0, 400), 0);     // keeps f0Min 50
  EXPECT_EQ(d.SetPitchLimits(380, 400), -1);  // 380 is not below 0.9 x 400
  EXPECT_TRUE(trace.Contains("SetPitchLimits : bad parameters"));
  EXPECT_EQ(d.SetPitchLimits(29, 400), -1);
  EXPECT_EQ(d.SetPitchLimits(100, 3001), -1);
  // Accepts both extremes at once and stays in force, which the next check relies on: a zero upper
  // limit means the current one.
  EXPECT_EQ(d.SetPitchLimits(30, 3000), 0);
  EXPECT_EQ(d.SetPitchLimits(2800, 0), -1);   // with the current 3000: not below 2700
  EXPECT_EQ(d.SetVxMode(2), -1);
  EXPECT_TRUE(trace.Contains("SetVxMode : bad parameter"));
  EXPECT_EQ(d.SetVxMode(1), 0);
  EXPECT_EQ(d.SetDetectionMode(5), -1);
  EXPECT_TRUE(trace.Contains("SetDetectionMode : bad parameter"));
  EXPECT_EQ(d.SetDetectionMode(-1), -1);
  EXPECT_EQ(d.SetDetectionMode(4), 0);
  EXPECT_EQ(d.SetAnalysisFrame(0, 3), -1);
  EXPECT_TRUE(trace.Contains("SetAnalysisFrame : bad parameters"));
  EXPECT_EQ(d.AdjustAnalysisFrameToBuffer(10, 0, 8000), -1);
  EXPECT_TRUE(trace.Contains("AdjustAnalysisFrameToBuffer : bad parameters"));
  // One sample at 8000 Hz lasts 0.125 ms, so not a single frame of 10 ms fits and the frame count
  // is zero.
  EXPECT_EQ(d.AdjustAnalysisFrameToBuffer(10, 1, 8000), -1);
  EXPECT_TRUE(trace.Contains("AdjustAnalysisFrameToBuffer : numFrames Null"));
  EXPECT_EQ(d.AdjustAnalysisFrameToSamplingRate(10, 0), -1);
  EXPECT_TRUE(trace.Contains("AdjustAnalysisFrameToSamplingRate : bad parameters"));
  EXPECT_EQ(d.RefreshRawSignalData(nullptr), -1);
  EXPECT_TRUE(trace.Contains("RefreshRawSignalData : null pointers"));
  EXPECT_EQ(d.RefreshFilteredSignalData(nullptr), -1);
  EXPECT_TRUE(trace.Contains("RefreshFilteredSignalData : null pointers"));

  // Remembers how many messages there are, since the capture already holds those of the refusals
  // above.
  const std::size_t traced = trace.Texts().size();
  EXPECT_EQ(d.SetZcrWeight(1.5f), -1);
  EXPECT_EQ(d.SetZcrWeight(0.25f), 0);
  EXPECT_EQ(d.SetVoicingWeights(-0.1f, 0.5f), -1);
  // Voicing weights may exceed 1 but not be negative, whereas 1.5 is refused as a zero-crossing
  // weight.
  EXPECT_EQ(d.SetVoicingWeights(1.5f, 0.5f), 0);
  EXPECT_EQ(d.SetGrainSize(65), -1);
  EXPECT_EQ(d.SetGrainSize(-1), -1);
  EXPECT_EQ(d.SetGrainSize(64), 0);
  EXPECT_EQ(trace.Texts().size(), traced) << "weights and grain are refused without a trace";
}

TEST(PitchDetector, ZeroCrossingRateAndEnergy) {
  const short first[] = {0, 5, 5, -5};           // the state before is positive: 0 crosses
  // From the positive state before the frame, 0 counts as a change, the first 5 changes back, the
  // second does not, and -5 changes again: 3 of 4.
  EXPECT_FLOAT_EQ(ZeroCrossingRate(first, 4), 3.0f / 4);
  const short positive[] = {1, 2, 3, 4};
  EXPECT_FLOAT_EQ(ZeroCrossingRate(positive, 4), 0.0f);
  const short energy[] = {300, -400, 0, 0};
  // The root of the summed squares is 500, and it is divided by the count after the root: 125,
  // where the usual RMS would be 250.
  EXPECT_FLOAT_EQ(FrameEnergy(energy, 4), 500.0f / 4);
}

// The lone 300 has the neighbours 100 and 100 and becomes 100. The first and the last value have a
// neighbour on one side only and stay at 200 and 50.
TEST(PitchDetector, MedianSmoothingKeepsTheEnds) {
  std::vector<PitchPeriod> r(6);
  const float f0[] = {200, 100, 100, 300, 100, 50};
  for (int i = 0; i < 6; ++i) r[i].f0 = f0[i];
  MedianSmoothF0(r.data(), 6, 3);
  const float expected[] = {200, 100, 100, 100, 100, 50};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i].f0, expected[i]) << i;
}

namespace {

struct OctaveCase {
  const char* name;
  std::vector<float> in;
  std::vector<float> out;
  // Jumps traced, which may be more than the corrections: an upward jump is reported and left as
  // it is.
  int jumps;
  int corrections;
};

int Count(const std::vector<std::string>& texts, const char* prefix) {
  // Searching backwards from position 0 can only match at the start of the text, so this tests for
  // a prefix and does not scan the whole message.
  return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                        [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

}  // namespace

// In the listed cases a value is doubled or kept, never halved, and runs between zeros are treated
// apart. In the first case the fall from 100 to 50 is one jump, and both records at 50 are
// doubled. In the second the longer stretch at 200 is the reference, so the 100 before it is
// raised.
TEST(PitchDetector, OctaveJumpCorrectionTable) {
  const std::vector<OctaveCase> cases = {
      {"halved stretch", {0, 0, 100, 100, 50, 50, 100, 0, 0}, {0, 0, 100, 100, 100, 100, 100, 0, 0}, 1, 2},
      {"doubled start is the reference", {0, 100, 200, 200, 0}, {0, 200, 200, 200, 0}, 1, 1},
      {"no jump", {0, 100, 120, 140, 0}, {0, 100, 120, 140, 0}, 0, 0},
      {"upward jump is never halved", {0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 250, 0},
       {0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 250, 0}, 1, 0},
      {"long run with a halved middle",
       {0, 200, 200, 200, 200, 200, 200, 100, 100, 200, 200, 200, 200, 0},
       {0, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 0}, 1, 2},
      {"an upward error does not double what follows it",
       {0, 120, 120, 120, 120, 120, 240, 240, 120, 120, 120, 120, 120, 0},
       {0, 120, 120, 120, 120, 120, 240, 240, 120, 120, 120, 120, 120, 0}, 1, 0},
      {"two runs", {90, 180, 0, 150, 75, 150, 0}, {180, 180, 0, 150, 150, 150, 0}, 2, 2},
  };
  for (const OctaveCase& c : cases) {
    std::vector<PitchPeriod> r(c.in.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i].f0 = c.in[i];
    // One capture per case, so the counts below start from zero.
    torvi::TraceCapture trace;
    // The last argument is the frame step in ms; it is used for the times in the messages.
    CorrectOctaveJumps(r.data(), static_cast<int>(r.size()), 10.0f);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].f0, c.out[i]) << c.name << " record " << i;
    EXPECT_EQ(Count(trace.Texts(), "Saut d'octave t="), c.jumps) << c.name;
    EXPECT_EQ(Count(trace.Texts(), "Rattrapage saut d'octave t="), c.corrections) << c.name;
  }
  std::vector<PitchPeriod> r(5);
  const float f0[] = {0, 100, 100, 50, 0};
  for (int i = 0; i < 5; ++i) r[i].f0 = f0[i];
  torvi::TraceCapture trace;
  CorrectOctaveJumps(r.data(), 5, 10.0f);
  // The jump is at record 3, and 3 x 10 ms gives the 30 in both messages.
  EXPECT_TRUE(trace.Contains("Saut d'octave t=30 ms\n"));
  EXPECT_TRUE(trace.Contains("Rattrapage saut d'octave t=30 ms\n"));
}
