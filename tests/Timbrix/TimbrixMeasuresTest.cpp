#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PulseTrainVoice.h"
#include "TimbrixMeasures.h"
#include "VoiceSignals.h"

using torvi::test::MakeSyntheticVoice;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;

namespace {

// A speech-only recording opened as the program opens it: F0 and intensity derived, then the
// period and cycle-noise analyses.
struct OpenedVoice {
  SyntheticVoice voice;
  std::unique_ptr<DataSignal> speech, f0, intensity, airflow;
  TimbrixMeasures measures;

  explicit OpenedVoice(const VoiceSettings& settings, float highestF0 = 2000) {
    voice = MakeSyntheticVoice(settings);
    speech = torvi::test::SpeechSignal(voice);
    int result = -1;
    f0.reset(TimbrixMeasures::DeriveF0Signal(*speech, highestF0, &result));
    intensity.reset(TimbrixMeasures::DeriveIntensitySignal(*speech));
  }
  void Analyse() {
    measures.SetSignals(speech.get(), f0.get(), intensity.get(), airflow.get(), nullptr);
    measures.AnalysePeriods();
    measures.ComputeCycleNoise();
  }
  TimbrixResults Results(float s, float w) const {
    TimbrixResults r;
    measures.ComputeResults(s, w, 1024, r);
    return r;
  }
};

VoiceSettings Voice(double f0, double jitter, double shimmer, double hnr, int rate) {
  VoiceSettings s = f0 > 160 ? torvi::test::FemaleVoice() : torvi::test::MaleVoice();
  s.sampleRate = rate;
  s.f0Hz = s.f0EndHz = f0;
  s.voicedMs = 1500;
  s.jitterPercent = jitter;
  s.shimmerPercent = shimmer;
  s.hnrDb = hnr;
  s.seed = static_cast<std::uint32_t>(f0);
  return s;
}

// A long steady airflow with a known mean and deviation (alternating mean ± deviation).
std::unique_ptr<DataSignal> Airflow(float durationMs, float mean, float deviation) {
  DataCurve points;
  for (float t = 0; t < durationMs; t += 10) points.AddPoint(t, (static_cast<int>(t / 10) % 2 ? mean + deviation : mean - deviation), 1);
  return std::make_unique<DataSignal>(FourCC("oaf "), 1000, durationMs, &points, 0);
}

}  // namespace

// The program's own figures on generated voices against the cycles they were made of.
struct VoiceCase {
  const char* name;
  VoiceSettings settings;
};

class TimbrixVoices : public testing::TestWithParam<VoiceCase> {};

TEST_P(TimbrixVoices, TablesMatchTheRealisedCycles) {
  // The register a clinician picks for the voice: the top of the search follows it.
  OpenedVoice v(GetParam().settings, GetParam().settings.f0Hz < 300 ? HighestF0OfRegister(1) : 2000);
  ASSERT_TRUE(v.f0) << "F0 not derived";
  ASSERT_TRUE(v.intensity);
  v.Analyse();
  ASSERT_TRUE(v.measures.HasJitterSet());
  const float s = static_cast<float>(v.voice.phonationStartMs + 150);
  const float w = static_cast<float>(v.voice.phonationEndMs - 150) - s;
  const TimbrixResults r = v.Results(s, w);

  const double f0 = v.voice.MeanF0(s, s + w);
  EXPECT_NEAR(r.f0[0], f0, f0 * 0.005);
  // Local jitter within a quarter of a percentage point (the normal limit is about 1 %; cycle
  // marking on whole samples adds its own quantisation at 22050 Hz), shimmer in dB likewise.
  const double jitter = v.voice.LocalJitterPercent();
  EXPECT_NEAR(r.f0[5], jitter, 0.25);
  const double shimmerDb = 20 * std::log10(1 + v.voice.LocalShimmerPercent() / 100);
  EXPECT_NEAR(r.intensity[3], shimmerDb, std::max(0.08, shimmerDb * 0.25));
  EXPECT_TRUE(IsDefined(r.f0[4]));
  EXPECT_TRUE(IsDefined(r.intensity[4]));
  EXPECT_TRUE(IsDefined(r.f0[2]));
  // Noisier voices read noisier: the harmonic part and NNE order follow the truth.
  EXPECT_TRUE(IsDefined(r.noise[0]));
  EXPECT_TRUE(IsDefined(r.noise[1]));
  EXPECT_NEAR(r.noise[4], f0, f0 * 0.05);
  EXPECT_GT(r.intensity[0], 60);
  EXPECT_LT(r.intensity[1], 3);
  // Radar inputs are the table values.
  EXPECT_EQ(r.radar[2], r.f0[5]);
  EXPECT_EQ(r.radar[5], r.intensity[3]);
  EXPECT_EQ(r.radar[10], r.noise[0]);
  EXPECT_FALSE(r.hasAirflow);
  EXPECT_FALSE(r.spectrum.empty());
  EXPECT_FALSE(r.scatter.empty());
  EXPECT_NEAR((r.scatterMin + r.scatterMax) / 2, f0, f0 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Generated, TimbrixVoices,
                         testing::Values(VoiceCase{"sample", torvi::test::SampleVowel()},
                                         VoiceCase{"man", Voice(110, 1.0, 5, 25, 44100)},
                                         VoiceCase{"woman", Voice(220, 0.5, 3, 30, 22050)},
                                         VoiceCase{"steady", Voice(150, 0.0, 0, 40, 44100)}),
                         [](const testing::TestParamInfo<VoiceCase>& i) { return std::string(i.param.name); });

TEST(TimbrixMeasures, NoisierVoiceHasLowerHnrAndHigherNne) {
  OpenedVoice clean(Voice(130, 0.3, 2, 35, 22050));
  OpenedVoice noisy(Voice(130, 0.3, 2, 15, 22050));
  clean.Analyse();
  noisy.Analyse();
  const float s = 400, w = 1000;
  const TimbrixResults a = clean.Results(s, w), b = noisy.Results(s, w);
  EXPECT_GT(a.noise[0], b.noise[0] + 3);
  EXPECT_LT(a.noise[1], b.noise[1]);
  EXPECT_GT(a.noise[2], b.noise[2]);
}

TEST(TimbrixMeasures, ZonesPastTheEndAndWithoutVoiceGiveUndefinedValues) {
  OpenedVoice v(torvi::test::SampleVowel());
  v.Analyse();
  const float duration = v.speech->GetDuration();

  // Past the end: the tables stop at the recording's end, the noise header keeps s + w.
  TimbrixResults past = v.Results(duration - 800, 2000);
  EXPECT_FLOAT_EQ(past.zoneEnd, duration);
  EXPECT_FLOAT_EQ(past.zoneEndUnclamped, duration - 800 + 2000);
  EXPECT_TRUE(IsDefined(past.f0[0]));

  // In the leading silence: no voiced period.
  TimbrixResults silent = v.Results(10, 150);
  for (double x : silent.f0) EXPECT_FALSE(IsDefined(x));
  for (int k = 3; k < kIntensityRows; ++k) EXPECT_FALSE(IsDefined(silent.intensity[k]));
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(IsDefined(silent.radar[k]));
  EXPECT_TRUE(silent.scatter.empty());
  EXPECT_EQ(silent.scatterMin, 0);
  EXPECT_EQ(silent.scatterMax, 2000);
  EXPECT_EQ(FormatMeasure(kF0Table[5].format, silent.f0[5]), "-");

  // Before 0 ms: clamped to the samples, never NaN.
  TimbrixResults early = v.Results(-300, 600);
  EXPECT_TRUE(IsDefined(early.intensity[0]));
  EXPECT_FALSE(std::isnan(early.intensity[1]));

  // Narrower than one intensity sample: no mean, no deviation, no coefficient.
  TimbrixResults narrow = v.Results(1000, 0.01f);
  EXPECT_FALSE(IsDefined(narrow.intensity[0]));
  EXPECT_FALSE(IsDefined(narrow.intensity[2]));
  EXPECT_EQ(FormatMeasure("%.2f dB", narrow.intensity[0]), "-");

  // 40 ms at 22050 Hz is shorter than a 1024-point frame: the spectrum is left as it was.
  EXPECT_TRUE(v.Results(1000, 40).spectrum.empty());
  TimbrixResults wide = v.Results(1000, 500);
  ASSERT_FALSE(wide.spectrum.empty());
  EXPECT_EQ(wide.spectrum.size(), 513u);
  EXPECT_FLOAT_EQ(wide.spectrumMaxHz, 6000);
}

// The curve starts at (0 ms, 0 dB), a point that measures no cycle: a zone from 0 ms over silence
// printed an HNR of 0 dB. The mean takes the cycles' ratios only.
TEST(TimbrixMeasures, ZoneFromZeroDoesNotCountTheCurvesFirstPoint) {
  OpenedVoice v(torvi::test::SampleVowel());
  v.Analyse();
  const DataCurve* curve = v.measures.GetCycleNoiseCurve();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetX(0), 0.0f);
  EXPECT_EQ(curve->GetY(0), 0.0f);
  // Only the (0 ms, 0 dB) point lies in the first 100 ms of silence.
  EXPECT_FALSE(IsDefined(v.Results(0, 100).noise[0]));
  EXPECT_FALSE(IsDefined(v.Results(1, 100).noise[0]));
}

TEST(TimbrixMeasures, FailedPeriodAnalysisLeavesEveryPeriodMeasureUndefined) {
  // Silence only: no F0 can be derived, and the detector finds nothing to measure.
  std::vector<short> zeros(22050, 0);
  DataSignal speech;
  speech.InitSamples(22050, static_cast<unsigned>(zeros.size()), zeros.data());
  int result = 0;
  std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(speech, 2000, &result));
  EXPECT_EQ(f0, nullptr);
  EXPECT_NE(result, 0);
  TimbrixMeasures m;
  m.SetSignals(&speech, nullptr, nullptr, nullptr, nullptr);
  m.AnalysePeriods();
  TimbrixResults r;
  m.ComputeResults(100, 500, 1024, r);
  for (double x : r.f0) EXPECT_FALSE(IsDefined(x));
  for (double x : r.intensity) EXPECT_FALSE(IsDefined(x));
  for (double x : r.radar) EXPECT_FALSE(IsDefined(x));
}

// A recorded F0 curve carries no cycles: the period measures come from cycles the program marks
// on the speech's minima, whose boundaries sit on each cycle's largest excursion. Each cycle's
// peak is still its own: the shimmer reads the voice's.
TEST(TimbrixMeasures, AnF0CurveWithoutCyclesReadsTheVoicesShimmer) {
  for (const VoiceSettings& settings : {Voice(110, 0.5, 3, 30, 44100), Voice(230, 1.0, 5, 30, 22050)}) {
    OpenedVoice v(settings);
    const float duration = v.speech->GetDuration();
    DataCurve points;
    for (float t = 0; t < duration; t += 10) points.AddPoint(t, static_cast<float>(v.voice.F0At(t)), 1);
    v.f0 = std::make_unique<DataSignal>(FourCC("f0  "), 100, duration, &points, 0);
    int records = 0;
    ASSERT_EQ(v.f0->GetPitchPeriods(&records), nullptr);
    v.Analyse();
    ASSERT_TRUE(v.measures.HasJitterSet()) << settings.f0Hz;
    const float s = static_cast<float>(v.voice.phonationStartMs + 150);
    const float e = static_cast<float>(v.voice.phonationEndMs - 150);
    const TimbrixResults r = v.Results(s, e - s);
    double shimmerDb = 0;
    int pairs = 0;
    for (std::size_t i = 1; i < v.voice.cycles.size(); ++i) {
      const torvi::test::GlottalCycle &a = v.voice.cycles[i - 1], &b = v.voice.cycles[i];
      if (a.startMs < s || b.endMs > e) continue;
      shimmerDb += std::fabs(20 * std::log10(b.peakAmplitude / a.peakAmplitude));
      ++pairs;
    }
    ASSERT_GT(pairs, 100);
    EXPECT_NEAR(r.intensity[3], shimmerDb / pairs, 0.05) << settings.f0Hz;
    EXPECT_NEAR(r.f0[0], v.voice.MeanF0(s, e), 0.005 * v.voice.MeanF0(s, e)) << settings.f0Hz;
  }
}

TEST(TimbrixMeasures, AirflowStatisticsOnKnownMeans) {
  OpenedVoice v(torvi::test::SampleVowel());
  v.airflow = Airflow(v.speech->GetDuration(), 0.2f, 0.05f);
  v.Analyse();
  const float s = 500, w = 1000;
  TimbrixResults r = v.Results(s, w);
  ASSERT_TRUE(r.hasAirflow);
  const double intensity = v.measures.GetMeanIntensity(s, s + w);
  EXPECT_NEAR(r.airflow[1], 0.2, 0.002);
  EXPECT_NEAR(r.airflow[2], 0.05, 0.002);
  EXPECT_NEAR(r.airflow[3], 25.0, 0.5);
  EXPECT_NEAR(r.airflow[0], r.airflow[1] * 1000 / intensity, 1e-6);
  EXPECT_EQ(r.radar[11], r.airflow[0]);
  EXPECT_EQ(r.radar[12], r.airflow[1]);

  // A zero mean airflow: no coefficient of variation, never inf.
  v.airflow = Airflow(v.speech->GetDuration(), 0.0f, 0.0f);
  v.Analyse();
  TimbrixResults zero = v.Results(s, w);
  EXPECT_FALSE(IsDefined(zero.airflow[3]));
  EXPECT_EQ(FormatMeasure(kAirflowTable[3].format, zero.airflow[3]), "-");
}

TEST(TimbrixMeasures, FormatsAndRegisters) {
  EXPECT_EQ(FormatMeasure("%.2f Hz", 129.904), "129.90 Hz");
  EXPECT_EQ(FormatMeasure("%.2f Hz", DBL_MAX), "-");
  EXPECT_EQ(FormatMeasure("%.2f Hz", INFINITY), "-");
  EXPECT_EQ(FormatMeasure("%.2f Hz", NAN), "-");
  EXPECT_EQ(FormatMeasure(kF0Table[6].format, 9.5), "9.50 \x89");
  EXPECT_EQ(HighestF0OfRegister(0), 175);
  EXPECT_EQ(HighestF0OfRegister(1), 400);
  EXPECT_EQ(HighestF0OfRegister(2), 650);
  EXPECT_EQ(HighestF0OfRegister(3), 1700);
  EXPECT_EQ(HighestF0OfRegister(4), 2000);
  EXPECT_EQ(HighestF0OfRegister(-1), 2000);
}

// A voice above the register's highest F0: the detector cannot take its period and takes two
// instead, and a child's 700 Hz /e/ opened in the register up to 650 Hz printed 350 Hz as if
// measured (a 450 Hz one under 400 Hz, 225 Hz). It has no F0 there (the program says it cannot
// compute one); in a register that holds it, and for a voice within the register, the F0 is read.
TEST(TimbrixMeasures, AVoiceAboveTheRegisterHasNoF0ThereAndIsReadInOneThatHolds) {
  using torvi::test::Vowel;
  struct Case {
    double f0;
    Vowel vowel;
    bool pulses;  // the pulse-train generator, else the synthetic voice
    float highest;
    bool read;
    double snr = 200;  // dB of white noise; 200: none
  };
  // In noise too: the harmonics between those of the voice that a subharmonic reading shows are
  // noise alone, and the voice is still taken for one above the register.
  const Case cases[] = {{700, Vowel::E, false, 650, false}, {450, Vowel::E, false, 400, false},
                        {700, Vowel::O, true, 650, false},  {700, Vowel::E, false, 1700, true},
                        {700, Vowel::O, true, 1700, true},  {600, Vowel::E, false, 650, true},
                        {380, Vowel::E, false, 400, true},  {700, Vowel::O, true, 650, false, 20},
                        {700, Vowel::E, false, 650, false, 15}};
  for (const Case& c : cases) {
    SyntheticVoice voice;
    if (c.pulses) {
      torvi::test::PulseTrainSettings p;
      p.f0Hz = c.f0;
      p.vowel = c.vowel;
      p.talker = torvi::test::Talker::Woman;
      p.leadMs = p.tailMs = 300;
      p.voicedMs = 1500;
      p.jitterPercent = 0.5;
      p.seed = 5;
      p.snrDb = c.snr;
      voice = torvi::test::MakePulseTrainVoice(p);
    } else {
      VoiceSettings s = torvi::test::ChildVoice(c.vowel);
      s.f0Hz = s.f0EndHz = c.f0;
      s.voicedMs = 1500;
      s.jitterPercent = 0.5;
      s.seed = 5;
      s.hnrDb = c.snr;
      voice = MakeSyntheticVoice(s);
    }
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz under " << c.highest << " Hz, " << (c.pulses ? "pulses" : "synthetic"));
    const auto speech = torvi::test::SpeechSignal(voice);
    std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(*speech, c.highest, nullptr));
    if (!c.read) {
      EXPECT_EQ(f0, nullptr);
      continue;
    }
    ASSERT_NE(f0, nullptr);
    std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
    TimbrixMeasures measures;
    measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
    measures.AnalysePeriods();
    TimbrixResults r;
    measures.ComputeResults(600, 800, 1024, r);
    ASSERT_TRUE(IsDefined(r.f0[0]));
    EXPECT_NEAR(r.f0[0], c.f0, 0.01 * c.f0);
  }
}

// A zone whose cycles mix two periods far apart (here an octave jump over a third of it, as a
// run read at a multiple of F0 looks) has no mean F0 to print, nor any perturbation; steps of a
// tenth keep every measure.
TEST(TimbrixMeasures, CyclesOfTwoPeriodsFarApartLeaveEvenTheMeanF0Undefined) {
  struct Case {
    std::vector<double> steps;
    bool defined;
  };
  for (const Case& c : {Case{{150, 300, 150}, false}, Case{{150, 165, 150}, true}}) {
    VoiceSettings s = Voice(150, 0.3, 2, 200, 22050);
    s.contour = torvi::test::F0Contour::Steps;
    s.stepsHz = c.steps;
    OpenedVoice v(s);
    v.Analyse();
    const TimbrixResults r = v.Results(250, 1400);
    SCOPED_TRACE(c.steps[1]);
    EXPECT_EQ(IsDefined(r.f0[0]), c.defined) << r.f0[0];
    EXPECT_EQ(IsDefined(r.f0[5]), c.defined) << r.f0[5];
    if (c.defined) {
      EXPECT_NEAR(r.f0[0], 155, 5);
    }
  }
}
