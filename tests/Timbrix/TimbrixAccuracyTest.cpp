// The printed voice measures against generated sustained vowels of known truth: each voice is
// opened as printing opens a speech-only recording (F0 derived in the register used when no one
// can choose, intensity, periods, cycle noise) and measured over the standard zone centred on the
// recording; the truth is the same measure on the cycles the generator actually produced.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "PrintedVoice.h"
#include "PulseTrainVoice.h"
#include "TimbrixSettings.h"

using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

namespace {

VoiceSettings Breathy(VoiceSettings s, double f0, double jitter, double shimmer, double hnr, int rate,
                      std::uint32_t seed) {
  s.sampleRate = rate;
  s.f0Hz = s.f0EndHz = f0;
  s.silenceBeforeMs = 200;
  s.voicedMs = 2000;
  s.silenceAfterMs = 200;
  s.rampMs = 30;
  s.jitterPercent = jitter;
  s.shimmerPercent = shimmer;
  s.hnrDb = hnr;
  s.noiseColour = torvi::test::NoiseColour::Breath;
  s.seed = seed;
  return s;
}

// A held vowel of the pulse-train generator: 1.6 s voiced between 300 ms of silence, 2 % shimmer.
torvi::test::PulseTrainSettings HeldVowel(double f0, Vowel vowel, torvi::test::Talker talker, double snr,
                                          std::uint32_t seed) {
  torvi::test::PulseTrainSettings s;
  s.f0Hz = f0;
  s.vowel = vowel;
  s.talker = talker;
  s.leadMs = s.tailMs = 300;
  s.voicedMs = 1600;
  s.snrDb = snr;
  s.shimmerPercent = 2;
  s.seed = seed;
  return s;
}

// The cross-check's source: a polynomial glottal pulse with white aspiration noise.
VoiceSettings CrossCheckSource(VoiceSettings s) {
  s.noiseColour = torvi::test::NoiseColour::White;
  s.pulse = torvi::test::GlottalPulse::Polynomial;
  s.openQuotient = 0.5;
  return s;
}

// A group of voices at one breath noise level and the mean absolute errors allowed over it.
struct AccuracyGroup {
  const char* name;
  std::vector<VoiceSettings> voices;
  double jitterPoints;  // mean |jitter factor error|, percentage points
  double shimmerDb;     // mean |absolute shimmer error|, dB
};

class PrintedVoiceAccuracy : public testing::TestWithParam<AccuracyGroup> {};

TEST_P(PrintedVoiceAccuracy, MeanErrorsStayWithinTolerance) {
  const AccuracyGroup& g = GetParam();
  double f0Error = 0, jitterError = 0, shimmerError = 0, hnrError = 0;
  for (const VoiceSettings& settings : g.voices) {
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(settings));
    ASSERT_GT(r.trueF0, 0);
    ASSERT_TRUE(r.opened) << settings.f0Hz << " Hz";
    ASSERT_TRUE(IsDefined(r.f0) && IsDefined(r.jitter) && IsDefined(r.shimmerDb) && IsDefined(r.hnrDb))
        << settings.f0Hz << " Hz";
    // No gross F0 error on any voice.
    EXPECT_NEAR(r.f0, r.trueF0, 0.2 * r.trueF0) << settings.f0Hz << " Hz";
    f0Error += std::fabs(r.f0 - r.trueF0) / r.trueF0 * 100;
    jitterError += std::fabs(r.jitter - r.trueJitter);
    shimmerError += std::fabs(r.shimmerDb - r.trueShimmerDb);
    hnrError += std::fabs(r.hnrDb - r.trueHnrDb);
    // Cycle averaging counts a voice's own jitter and shimmer as noise too: a clean voice
    // (30 dB of breath) still reads at least 20 dB.
    if (settings.hnrDb >= 30) {
      EXPECT_GE(r.hnrDb, 20) << settings.f0Hz << " Hz";
    }
  }
  const double n = static_cast<double>(g.voices.size());
  EXPECT_LT(f0Error / n, 0.5) << "mean F0 error, %";
  EXPECT_LE(jitterError / n, g.jitterPoints) << "jitter factor";
  EXPECT_LE(shimmerError / n, g.shimmerDb) << "absolute shimmer, dB";
  if (g.voices.front().hnrDb < 30) {
    EXPECT_LE(hnrError / n, 3) << "HNR, dB";
  }
}

using torvi::test::ChildVoice;
using torvi::test::FemaleVoice;
using torvi::test::MaleVoice;

INSTANTIATE_TEST_SUITE_P(
    Generated, PrintedVoiceAccuracy,
    testing::Values(AccuracyGroup{"clean",
                                  {Breathy(MaleVoice(Vowel::A), 115, 0.5, 3, 30, 44100, 31),
                                   Breathy(MaleVoice(Vowel::O), 95, 1.2, 6, 30, 22050, 32),
                                   Breathy(FemaleVoice(Vowel::A), 215, 0.3, 2, 30, 22050, 33),
                                   Breathy(FemaleVoice(Vowel::E), 240, 1.5, 5, 30, 44100, 34),
                                   Breathy(ChildVoice(Vowel::A), 300, 0.5, 2, 30, 44100, 35),
                                   Breathy(ChildVoice(Vowel::E), 360, 1.0, 4, 30, 22050, 36)},
                                  0.06, 0.03},
                    AccuracyGroup{"breathy",
                                  {Breathy(MaleVoice(Vowel::O), 100, 1.0, 5, 20, 22050, 41),
                                   Breathy(MaleVoice(Vowel::A), 130, 0.4, 2, 20, 44100, 42),
                                   Breathy(FemaleVoice(Vowel::E), 190, 1.5, 6, 20, 44100, 43),
                                   Breathy(FemaleVoice(Vowel::A), 230, 0.6, 3, 20, 22050, 44),
                                   Breathy(ChildVoice(Vowel::A), 350, 1.0, 4, 20, 22050, 45),
                                   Breathy(ChildVoice(Vowel::O), 280, 0.3, 8, 20, 44100, 46)},
                                  0.05, 0.08}),
    [](const testing::TestParamInfo<AccuracyGroup>& i) { return std::string(i.param.name); });

// A low first formant under a pulse rich in its second harmonic: the half period leaves a deep
// dip, and a man at 140 Hz was printed at 280 Hz with a jitter of 13 %.
TEST(PrintedVoiceOctave, ADominantSecondHarmonicIsNotTakenForF0) {
  for (const double hnr : {15.0, 30.0}) {
    for (const int rate : {22050, 44100}) {
      const VoiceSettings s = CrossCheckSource(Breathy(MaleVoice(Vowel::U), 140, 2.0, 1.0, hnr, rate,
                                                       static_cast<std::uint32_t>(2007 + 10 * hnr + rate / 1000)));
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << hnr << " dB, " << rate << " Hz";
      EXPECT_NEAR(r.f0, r.trueF0, 0.005 * r.trueF0) << hnr << " dB, " << rate << " Hz";
      EXPECT_EQ(r.grossCycles, 0) << hnr << " dB, " << rate << " Hz";
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.75) << hnr << " dB, " << rate << " Hz";
    }
  }
}

// Periods that alternate, one longer and the next shorter by 1 or 2 %, repeat exactly only after
// two of them: every frame read the double period, and a man's /a/ at 120 Hz alternating by 1 %
// in breath noise was printed at 60 Hz with a jitter of 0.14 % for 2 %. The cycles are plain and
// the harmonics between F0's faint: such a voice is read at its cycles.
TEST(PrintedVoiceF0, AVoiceWhosePeriodsAlternateIsReadAtItsCycles) {
  struct Case {
    VoiceSettings voice;
    double alternation;
    torvi::test::NoiseColour noise;
  };
  using torvi::test::NoiseColour;
  const Case cases[] = {{Breathy(MaleVoice(Vowel::A), 120, 0.3, 2, 25, 44100, 7101), 1, NoiseColour::Breath},
                        {Breathy(MaleVoice(Vowel::I), 110, 0.3, 2, 25, 44100, 7102), 1, NoiseColour::Breath},
                        {Breathy(FemaleVoice(Vowel::E), 250, 0.3, 2, 25, 44100, 7103), 1, NoiseColour::White},
                        {Breathy(FemaleVoice(Vowel::A), 200, 0.3, 2, 200, 44100, 7104), 2, NoiseColour::White},
                        {Breathy(MaleVoice(Vowel::A), 130, 0.3, 2, 40, 44100, 7105), 2, NoiseColour::White},
                        {Breathy(MaleVoice(Vowel::O), 130, 0.3, 2, 40, 22050, 7106), 3, NoiseColour::White}};
  for (const Case& c : cases) {
    VoiceSettings s = c.voice;
    s.alternationPercent = c.alternation;
    s.noiseColour = c.noise;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    SCOPED_TRACE(testing::Message() << s.f0Hz << " Hz alternating by " << c.alternation << " %");
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.f0, r.trueF0, 0.01 * r.trueF0);
    EXPECT_EQ(r.grossCycles, 0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.25 * r.trueJitter);
  }
}

// Voices of another make than the tables above (LF-like pulses laid from their closures, measured
// formant averages): a /u/ and an /o/ whose second harmonic sits on the first formant, from a pulse
// rich in it, were printed at twice their F0; a voice alternating by 2 % at 130 Hz at half its F0
// with a jitter of 0.13 % for 4 %; a woman's /u/ at 240 Hz alternating by 3 % in white noise at
// 30 or 20 dB, its boundaries drawn toward the midpoints of their neighbours, 3.0 and 2.3 % for 6.
// The mean F0 is printed within 1 %, the alternation's jitter within a fifth of its truth, and
// the smaller alternations stay as right, up to a woman's /a/ and /e/ at 380 and 500 Hz, whose
// two kinds of cycle differ most in their open phase.
TEST(PrintedVoiceF0, PulseTrainVoicesAreReadAtTheirF0) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double f0, f1, alternation;
    Vowel vowel;
    Talker talker;
    double snr = 40;
  };
  const Case cases[] = {{150, 300, 0, Vowel::U, Talker::Man},    {160, 300, 0, Vowel::U, Talker::Woman},
                        {166, 300, 0, Vowel::U, Talker::Man},    {225, 450, 0, Vowel::O, Talker::Woman},
                        {234, 450, 0, Vowel::O, Talker::Man},    {242, 450, 0, Vowel::O, Talker::Woman},
                        {130, 0, 2, Vowel::A, Talker::Man},      {130, 0, 1, Vowel::A, Talker::Man},
                        {130, 0, 1.5, Vowel::E, Talker::Man},    {210, 0, 2, Vowel::E, Talker::Woman},
                        {240, 0, 3, Vowel::U, Talker::Woman, 30}, {240, 0, 3, Vowel::U, Talker::Woman, 20},
                        {380, 0, 1, Vowel::A, Talker::Woman},    {500, 0, 1, Vowel::A, Talker::Woman},
                        {500, 0, 2, Vowel::E, Talker::Woman}};
  std::uint32_t seed = 300;
  for (const Case& c : cases) {
    PulseTrainSettings s = HeldVowel(c.f0, c.vowel, c.talker, c.snr, ++seed);
    s.firstFormantHz = c.f1;
    s.alternationPercent = c.alternation;
    if (c.alternation == 0) {
      // A short open phase under a narrow first formant: the second harmonic far above the first.
      s.jitterPercent = 0.4;
      s.peakFlowAt = 0.30;
      s.closureAt = 0.45;
      s.firstBandwidthHz = 40;
    }
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, F1 " << c.f1 << ", alternating by " << c.alternation << " %, "
                                    << c.snr << " dB");
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.f0, r.trueF0, 0.01 * r.trueF0);
    EXPECT_EQ(r.grossCycles, 0);
    if (c.alternation > 0) {
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.2 * r.trueJitter);
    }
  }
}

// Pressed women's vowels whose narrow first formant sits on the second harmonic. A whole run's
// frames may read that harmonic alike (an /a/ at 300 and 305 Hz printed 600 and 610 Hz), or a
// stretch of them may (an /o/ at 320 Hz, a sixth of its frames at 640 Hz, printed jitter 1.0 % for
// 0.5: the cycles were marked by half periods there); from 326 Hz up, the half period beyond the
// register's 650 Hz, such a voice was taken for one above the register and nothing was printed.
// All are read at F0 and its cycles.
TEST(PrintedVoiceF0, APressedVowelWhoseSecondHarmonicAFormantLiftsIsReadAtF0) {
  struct Case {
    double f0;
    Vowel vowel;
    double bandwidth;  // of the first formant, Hz
  };
  for (const Case& c : {Case{300, Vowel::A, 40}, Case{305, Vowel::A, 40}, Case{320, Vowel::O, 60},
                        Case{330, Vowel::E, 60}, Case{350, Vowel::A, 60}}) {
    torvi::test::PulseTrainSettings s = torvi::test::PressedOnSecondHarmonic(c.f0, c.vowel, c.bandwidth, 44100, 1);
    s.leadMs = s.tailMs = 300;
    s.voicedMs = 1600;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, vowel " << static_cast<int>(c.vowel));
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.f0, r.trueF0, 0.01 * r.trueF0);
    EXPECT_EQ(r.grossCycles, 0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.2 * r.trueJitter);
  }
}

// A clean vowel recorded quietly reads as the same vowel recorded at a working level. Whole vowels
// whose peaks lay 23 dB below full scale had no F0 and every cell printed "-"; at 26 dB only their
// loudest frames were voiced, and a clean voice printed an HNR of -15 dB.
TEST(PrintedVoiceF0, AQuietRecordingReadsAsALoudOne) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double f0;
    Vowel vowel;
    bool pulses;  // the pulse-train generator, else the synthetic voice
  };
  const Case cases[] = {{110, Vowel::A, false}, {230, Vowel::A, true}, {230, Vowel::O, false}, {400, Vowel::A, true}};
  std::uint32_t seed = 3310;
  for (const Case& c : cases) {
    ++seed;
    torvi::test::PrintedReading read[2];
    for (const int quiet : {0, 1}) {
      const double peak = quiet ? 0.03 : 0.5;
      if (c.pulses) {
        PulseTrainSettings s = HeldVowel(c.f0, c.vowel, Talker::Woman, 200, seed);
        s.jitterPercent = 0.5;
        s.peakLevel = peak;
        read[quiet] = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
      } else {
        VoiceSettings s = Breathy(c.f0 < 200 ? MaleVoice(c.vowel) : FemaleVoice(c.vowel), c.f0, 0.5, 3.0, 200, 44100, seed);
        s.peakLevel = peak;
        read[quiet] = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      }
    }
    const torvi::test::PrintedReading& loud = read[0];
    const torvi::test::PrintedReading& r = read[1];
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, vowel " << static_cast<int>(c.vowel));
    ASSERT_TRUE(r.opened);
    ASSERT_TRUE(IsDefined(r.f0) && IsDefined(r.jitter) && IsDefined(r.shimmerDb) && IsDefined(r.hnrDb));
    EXPECT_NEAR(r.f0, r.trueF0, 0.002 * r.trueF0);
    EXPECT_EQ(r.grossCycles, 0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.1);
    EXPECT_NEAR(r.jitter, loud.jitter, 0.03);
    // The quiet recording is a little noisier: the sampling's rounding, white, stands above the
    // voice's highest harmonics and takes some of the cycles' likeness.
    EXPECT_NEAR(r.shimmerDb, loud.shimmerDb, 0.05);
    EXPECT_GT(r.hnrDb, 28) << "a clean voice";
  }
}

// A voice recorded too loud, its peaks cut flat at full scale, reads as the voice: cut by 3 dB,
// its cycles were matched on their flat tops and its peaks read where they were cut, alike: a man's
// /u/ at 120 Hz printed jitter 1.01 % for 1.32 and shimmer 0.02 dB for 0.47.
TEST(PrintedVoiceJitter, AVoiceCutAtFullScaleReadsAsTheVoice) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double f0, jitter, shimmer;
    Vowel vowel;
    bool pulses;  // the pulse-train generator, else the synthetic voice
    int rate;
  };
  const Case cases[] = {{120, 2.0, 4, Vowel::A, false, 44100}, {440, 2.0, 4, Vowel::I, false, 22050},
                        {120, 1.5, 5, Vowel::U, true, 22050},  {190, 1.0, 3, Vowel::E, true, 44100}};
  std::uint32_t seed = 5520;
  for (const Case& c : cases) {
    ++seed;
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, vowel " << static_cast<int>(c.vowel));
    torvi::test::PrintedReading r;
    if (c.pulses) {
      PulseTrainSettings s = HeldVowel(c.f0, c.vowel, c.f0 < 165 ? Talker::Man : Talker::Woman, 200, seed);
      s.sampleRate = c.rate;
      s.jitterPercent = c.jitter;
      s.shimmerPercent = c.shimmer;
      s.peakLevel = 1.4;
      r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    } else {
      VoiceSettings s = Breathy(c.f0 < 200 ? MaleVoice(c.vowel) : ChildVoice(c.vowel), c.f0, c.jitter, c.shimmer, 200,
                                c.rate, seed);
      s.peakLevel = 1.4;
      r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    }
    ASSERT_TRUE(r.opened);
    ASSERT_TRUE(IsDefined(r.f0) && IsDefined(r.jitter) && IsDefined(r.shimmerDb));
    EXPECT_NEAR(r.f0, r.trueF0, 0.002 * r.trueF0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.1 * r.trueJitter);
    // The cut peaks are read from their restored samples, an estimate: 0.1 dB off at most here.
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.15);
  }
}

// A high voice whose periods alternate has each boundary matched against neighbours of the other
// kind, whose open phase and ringing differ: the long and short cycles were marked at different
// points of their closures, and a woman's /a/ at 380 and 440 Hz read a quarter to a third high, an
// /o/ at 500 Hz printed "-". The two kinds are brought to one closure.
TEST(PrintedVoiceJitter, TheTwoKindsOfAnAlternatingHighVoiceAreMarkedAtOneClosure) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double f0, alternation;
    Vowel vowel;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{380, 2, Vowel::A, 714}, Case{440, 1, Vowel::A, 725}, Case{500, 2, Vowel::O, 744},
                        Case{500, 3, Vowel::O, 745}}) {
    PulseTrainSettings s = HeldVowel(c.f0, c.vowel, Talker::Woman, 200, c.seed);
    s.alternationPercent = c.alternation;
    s.jitterPercent = 0.2;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz alternating by " << c.alternation << " %");
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.2 * r.trueJitter);
  }
}

// A woman's /o/ at 210 Hz alternating in white noise at 20 dB: the residual whose noise draws the
// two kinds of cycle together changed its periods least and was kept, and the jitter read a quarter
// low (1.54 % for 2, 3.41 for 4, 5.02 for 6). A /u/ at 210 Hz and an /o/ at 240 Hz at 20 dB, whose
// residual matches its cycles too poorly to move a boundary: the kinds' averaged residuals differ in
// shape more than the kinds are apart, and matching them drew the kinds together (the /u/ read
// 1.69 % for 4). Read within a fifth of its truth.
TEST(PrintedVoiceJitter, AnAlternatingVoiceInNoiseKeepsItsAlternation) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double alternation, snr;
    std::uint32_t seed;
    double f0 = 210;
    Vowel vowel = Vowel::O;
  };
  for (const Case& c : {Case{1, 20, 901}, Case{2, 20, 905}, Case{3, 20, 909}, Case{2, 30, 907},
                        Case{2, 20, 12, 210, Vowel::U}, Case{2, 20, 11, 240, Vowel::O}}) {
    PulseTrainSettings s = HeldVowel(c.f0, c.vowel, Talker::Woman, c.snr, c.seed);
    s.alternationPercent = c.alternation;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, vowel " << static_cast<int>(c.vowel) << ", alternating by "
                                    << c.alternation << " % at " << c.snr << " dB");
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.f0, r.trueF0, 0.01 * r.trueF0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.2 * r.trueJitter);
  }
}

// Noise shaped like the vowel at 5 and 10 dB: a woman's /u/, whose energy lies mostly in its first
// harmonic, repeats about as well after two, three or four periods as after one, and so does the
// noise; a third of the frames or more read F0 at a half, a third or a quarter, and the printed F0
// was undefined (cycles of mixed lengths) or a quarter of the truth. The spectrum between the
// harmonics settles it; a voice whose first harmonic is weak (/e/, /a/) keeps its F0 by the same
// test.
TEST(PrintedVoiceF0, AVoiceRepeatingAsWellAfterSeveralPeriodsIsReadAtOne) {
  struct Case {
    VoiceSettings voice;
    double f0, jitter, shimmer, hnr;
    torvi::test::NoiseColour noise;
    int rate;
  };
  using torvi::test::NoiseColour;
  const Case cases[] = {{torvi::test::FemaleVoice(Vowel::U), 250, 2.0, 1.0, 5, NoiseColour::Formant, 44100},
                        {torvi::test::FemaleVoice(Vowel::U), 235, 2.0, 1.0, 10, NoiseColour::Formant, 44100},
                        {torvi::test::FemaleVoice(Vowel::U), 240, 1.0, 2.0, 5, NoiseColour::Breath, 44100},
                        {torvi::test::FemaleVoice(Vowel::E), 290, 0.5, 2.0, 5, NoiseColour::White, 22050},
                        {torvi::test::ChildVoice(Vowel::A), 310, 0.2, 4.0, 5, NoiseColour::White, 44100},
                        {torvi::test::MaleVoice(Vowel::U), 120, 2.0, 1.0, 5, NoiseColour::Formant, 22050},
                        {torvi::test::MaleVoice(Vowel::I), 95, 0.8, 8.0, 5, NoiseColour::Formant, 44100}};
  std::uint32_t seed = 5101;
  for (const Case& c : cases) {
    VoiceSettings s = Breathy(c.voice, c.f0, c.jitter, c.shimmer, c.hnr, c.rate, seed++);
    s.noiseColour = c.noise;
    if (c.noise == NoiseColour::White) {
      s.pulse = torvi::test::GlottalPulse::Polynomial;
      s.openQuotient = 0.5;
    }
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << c.f0 << " Hz";
    EXPECT_NEAR(r.f0, r.trueF0, 0.02 * r.trueF0) << c.f0 << " Hz, " << c.hnr << " dB";
    EXPECT_LE(r.grossCycles, r.cycles / 50) << c.f0 << " Hz, " << c.hnr << " dB";
  }
}

// A sustained vowel whose first formant lifts its fourth harmonic five to seven times above the
// first three (a man's /e/ near 135 Hz): 1.6 s of phonation between silences, 1 % of jitter, and noise of the
// vowel's low band (one pole at 1 kHz) at hnr dB over the phonation.
SyntheticVoice FourthHarmonicVowel(double f0, double hnr, int rate, std::uint32_t seed) {
  constexpr double kLevels[] = {0.15, 0.15, 0.2, 1.0, 0.4, 0.15, 0.08, 0.05, 0.03, 0.02};
  SyntheticVoice v;
  v.sampleRate = rate;
  torvi::test::SeededNoise noise(seed);
  const double beforeMs = 200, voicedMs = 1600;
  const std::size_t count = static_cast<std::size_t>((2 * beforeMs + voicedMs) * rate / 1000);
  std::vector<double> x(count, 0.0);
  double startMs = beforeMs;
  const double sigma = 0.01 * std::sqrt(std::numbers::pi) / 2;
  while (startMs < beforeMs + voicedMs) {
    const double periodMs = 1000 / f0 * (1 + sigma * noise.Gaussian());
    torvi::test::GlottalCycle c;
    c.startMs = startMs;
    c.endMs = startMs + periodMs;
    c.f0Hz = 1000 / periodMs;
    c.gain = 1;
    v.cycles.push_back(c);
    for (auto k = static_cast<std::size_t>(std::ceil(c.startMs * rate / 1000));
         k < count && k < static_cast<std::size_t>(std::ceil(c.endMs * rate / 1000)); ++k) {
      const double phase = (k * 1000.0 / rate - c.startMs) / periodMs;
      for (std::size_t h = 0; h < std::size(kLevels); ++h)
        x[k] += kLevels[h] * std::sin(2 * std::numbers::pi * (h + 1) * phase + 0.7 * h);
    }
    startMs = c.endMs;
  }
  const auto from = static_cast<std::size_t>(beforeMs * rate / 1000);
  const auto to = static_cast<std::size_t>((beforeMs + voicedMs) * rate / 1000);
  std::vector<double> low(count, 0.0);
  const double pole = std::exp(-2 * std::numbers::pi * 1000.0 / rate);
  double previous = 0, voicePower = 0, noisePower = 0;
  for (std::size_t k = from; k < to; ++k) {
    previous = pole * previous + (1 - pole) * noise.Gaussian();
    low[k] = previous;
    voicePower += x[k] * x[k];
    noisePower += previous * previous;
  }
  const double gain = std::sqrt(voicePower / noisePower / std::pow(10.0, hnr / 10));
  v.speech.resize(count);
  for (std::size_t k = 0; k < count; ++k)
    v.speech[k] = static_cast<std::int16_t>(std::lround(6000 * (x[k] + gain * low[k])));
  return v;
}

// Such a voice repeats in heavy noise nearly as well after a quarter or a half of its period as
// after the whole: at 10 dB, most frames, or a quarter of them, read two or four times F0, and the
// printed F0 was undefined. The longer period's harmonics, which stand between the fractions' own,
// settle it.
TEST(PrintedVoiceF0, AVoiceRepeatingAlmostAsWellAfterAFractionOfItsPeriodIsReadAtTheWhole) {
  std::uint32_t seed = 5202;
  for (const double f0 : {120.0, 135.0}) {
    for (const int rate : {22050, 44100}) {
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(FourthHarmonicVowel(f0, 10, rate, seed));
      seed += 4;
      ASSERT_TRUE(r.opened) << f0 << " Hz";
      EXPECT_NEAR(r.f0, r.trueF0, 0.02 * r.trueF0) << f0 << " Hz, " << rate;
      EXPECT_LE(r.grossCycles, r.cycles / 50) << f0 << " Hz, " << rate;
    }
  }
}

// Breath noise at 10 dB lies mostly under a dark vowel's first harmonics, which time its
// boundaries: a woman's /u/ with 1.8 % of jitter was printed at 3.2 %, the noise's own share of
// the reading far above what the same power spread evenly would give. Such a zone prints its
// perturbation cells undefined, or figures within the noise's allowance.
TEST(PrintedVoiceJitter, NoiseUnderTheFirstHarmonicsLeavesTheCellsUndefinedOrNear) {
  for (const std::uint32_t seed : {6101u, 6102u, 6103u}) {
    const VoiceSettings s =
        Breathy(torvi::test::FemaleVoice(Vowel::U), 230 + 10.0 * (seed - 6101u), 2.0, 1.0, 10, 44100, seed);
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << seed;
    if (r.jitter != DBL_MAX) {
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.6) << seed;
    }
  }
}

// A first formant near F0 or 2 F0 rings on into the next cycle: matched on the waveform, each
// boundary leans toward where its neighbours put it, and a clean voice's strong jitter read low
// (2 % at 400 Hz printed as 0.7 %).
TEST(PrintedVoiceJitter, RingingFormantsDoNotSmoothAStrongJitter) {
  struct Case {
    VoiceSettings voice;
    double f0;
  };
  for (const Case& c : {Case{MaleVoice(Vowel::U), 140}, Case{FemaleVoice(Vowel::U), 260},
                        Case{ChildVoice(Vowel::U), 400}}) {
    for (const int rate : {22050, 44100}) {
      const VoiceSettings s = Breathy(c.voice, c.f0, 2.0, 4.0, 60, rate, static_cast<std::uint32_t>(c.f0 + rate / 1000));
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << c.f0 << " Hz, " << rate << " Hz";
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.1) << c.f0 << " Hz, " << rate << " Hz";
    }
  }
}

// In a breathy voice the frame-wise F0 of a few frames reads an octave low, and marking, which
// steps from one cycle to the next by that F0, stepped over every other cycle there: a woman's
// vowel with 0.85 % of jitter was printed at 3 %.
TEST(PrintedVoiceJitter, AFrameReadAnOctaveLowSkipsNoCycle) {
  const VoiceSettings s = Breathy(FemaleVoice(Vowel::I), 215, 0.8, 8, 15, 44100, 1194);
  const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.grossCycles, 0);
  EXPECT_NEAR(r.jitter, r.trueJitter, 0.3);
}

// Where a few frames' F0 reads an octave high, marking steps by half a period and cuts cycles in
// two: a man's dark vowel with no noise at all, 2.3 % of jitter, was printed at 4 % with four
// cycles off by half. At 20 dB the halves ran on for as many records as the whole cycles beside
// them, and eight of them were left as cycles of 290 Hz (the mean F0 read 148 Hz for 140).
TEST(PrintedVoiceJitter, AFrameReadAnOctaveHighCutsNoCycle) {
  const std::pair<double, std::uint32_t> voices[] = {{200.0, 4806}, {30.0, 3106}, {20.0, 2734}};
  for (const auto& [hnr, seed] : voices) {
    const VoiceSettings s = CrossCheckSource(Breathy(MaleVoice(Vowel::U), 140, 2.0, 1.0, hnr, 22050, seed));
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << hnr << " dB";
    EXPECT_EQ(r.grossCycles, 0) << hnr << " dB";
    EXPECT_NEAR(r.f0, r.trueF0, 0.005 * r.trueF0) << hnr << " dB";
    if (hnr > 100) {
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.1);
    }
  }
}

// Marking walks from a run's largest value by the periods of the frames around it; where that
// value lay in the run's last few milliseconds, past its last frame by the whole-sample frame
// step, no period was read there and the whole run was lost: these vowels could not be printed.
TEST(PrintedVoiceF0, ARunWhoseLargestValueEndsItIsStillMarked) {
  struct Case {
    VoiceSettings voice;
    double f0, jitter, shimmer, hnr;
    std::uint32_t seed;
  };
  const Case cases[] = {{FemaleVoice(Vowel::U), 260, 2.0, 1.0, 20, 2330},
                        {MaleVoice(Vowel::I), 97.75, 0.8, 8.0, 15, 1179},
                        {FemaleVoice(Vowel::I), 182.75, 0.8, 8.0, 15, 1280}};
  for (const Case& c : cases) {
    const VoiceSettings s = CrossCheckSource(Breathy(c.voice, c.f0, c.jitter, c.shimmer, c.hnr, 22050, c.seed));
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << c.f0 << " Hz";
    EXPECT_NEAR(r.f0, r.trueF0, 0.005 * r.trueF0) << c.f0 << " Hz";
  }
}

// A child's /u/ at 400 Hz in strong breath noise: the prediction residual is mostly noise, and the
// boundaries' correction fitted on it, which takes the noise both share for the ringing's pull,
// pushed each boundary away from its neighbours and doubled the noise in the periods (a jitter of
// 1.9 % printed as 4.4 %). Where the marking's own error leaves the jitter in doubt it is not
// printed; most of these voices are.
TEST(PrintedVoiceJitter, ANoisyResidualDoesNotAmplifyTheBoundariesScatter) {
  double error = 0;
  int defined = 0;
  const std::uint32_t seeds[] = {2194, 2295, 2396, 2497, 2598};
  for (const std::uint32_t seed : seeds) {
    const VoiceSettings s = Breathy(ChildVoice(Vowel::U), 400, 2.0, 1.0, 15, 44100, seed);
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << seed;
    EXPECT_EQ(r.grossCycles, 0) << seed;
    if (r.jitter == DBL_MAX) continue;  // a cell left undefined is no wrong figure
    error += std::fabs(r.jitter - r.trueJitter);
    ++defined;
  }
  ASSERT_GE(defined, 3);
  EXPECT_LE(error / defined, 1.3) << "mean |jitter error|, points";
}

// Reads as printed the voice make(rate, seed) gives at both rates for each seed (offset by the
// rate in kHz, so that the two rates hear different noise): every voice opens without a gross
// cycle and, with eachWithin > 0, reads its jitter within that many points. Returns the mean
// |jitter error| in points.
template <class Make>
double MeanJitterError(std::initializer_list<std::uint32_t> seeds, Make make, double eachWithin = 0) {
  double error = 0;
  int voices = 0;
  for (const int rate : {22050, 44100}) {
    for (const std::uint32_t seed : seeds) {
      const VoiceSettings s = make(rate, seed + static_cast<std::uint32_t>(rate / 1000));
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      if (!r.opened) {
        ADD_FAILURE() << rate << " Hz, seed " << seed << ": not opened";
        continue;
      }
      EXPECT_EQ(r.grossCycles, 0) << rate << " Hz, seed " << seed;
      if (eachWithin > 0) {
        EXPECT_NEAR(r.jitter, r.trueJitter, eachWithin) << rate << " Hz, seed " << seed;
      }
      error += std::fabs(r.jitter - r.trueJitter);
      ++voices;
    }
  }
  return voices > 0 ? error / voices : 0;
}

// A man's /u/ at 140 Hz in breath noise: the first formant rings on into the next cycle, the noise
// leaves the frame model's residual too unclean to be trusted, and the boundaries, held mostly on
// the waveform, leaned toward their neighbours: a jitter of 2 % read up to 0.36 point low, 0.22
// on average over these voices. The residual of a model fitted on the closed phases is clean
// enough to undo most of that.
TEST(PrintedVoiceJitter, ADarkLowVowelInNoiseKeepsItsJitter) {
  const double error = MeanJitterError({3161u, 3262u, 3363u}, [](int rate, std::uint32_t seed) {
    return Breathy(MaleVoice(Vowel::U), 140, 2.0, 4.0, 20, rate, seed);
  });
  EXPECT_LE(error, 0.12) << "mean |jitter error|, points";
}

// A woman's /i/ at 183 Hz in breath noise: its voice is weak between the first formant and the
// high ones, where the noise passes the same formants and the inverse filter lifts it far above
// the voice. The residual's cycles matched too poorly to be taken whole, and the boundaries, held
// partly on the waveform, leaned toward their neighbours: a jitter of 0.8 % read 0.10 to 0.28 point
// low on every one of these voices (0.21 on average). A residual weighted band by band by its share
// of voice keeps the noisy bands out of the matching.
TEST(PrintedVoiceJitter, NoiseAboveAWeakBandDoesNotTimeTheBoundaries) {
  const double error = MeanJitterError(
      {1200u, 1301u, 1402u},
      [](int rate, std::uint32_t seed) { return Breathy(FemaleVoice(Vowel::I), 182.75, 0.8, 8.0, 20, rate, seed); },
      0.15);
  EXPECT_LE(error, 0.1) << "mean |jitter error|, points";
}

// The same dark vowel from a sharper pulse in white noise, which floors the band above the first
// formants: the closed-phase residual matches its cycles no better than about 0.75, and the
// boundaries stay mostly where the waveform put them. Their correction was fitted over the whole
// run, where the few cycles marked at half a period as the phonation fades outweighed all the
// others, and on the two periods around each boundary only, while the ringing of the period
// before last pulls too: a jitter of 2 % read 0.2 to 1.1 points low. And where a frame's F0 read
// an octave off, the marking went on half a period out of phase for a few cycles, which the
// alignment cannot bring back: two cycles off by half read as a jitter 1.3 points high.
TEST(PrintedVoiceJitter, ADarkLowVowelInWhiteNoiseKeepsItsJitter) {
  const double error = MeanJitterError({2207u, 2218u, 2230u, 2244u}, [](int rate, std::uint32_t seed) {
    return CrossCheckSource(Breathy(MaleVoice(Vowel::U), 140, 2.0, 1.0, 20, rate, seed));
  });
  EXPECT_LE(error, 0.4) << "mean |jitter error|, points";
}

// A man's /u/ at 161 Hz from the sharper pulse in white noise at 30 dB: as the phonation fades, a
// cycle marked twice leaves two boundaries a few samples apart, and the residual placed them the
// other way round. Every residual's pass was then dropped for the whole run, whose boundaries
// stayed where the waveform put them, leaning toward their neighbours: a jitter of 2.2 % was
// printed as 1.3 %.
TEST(PrintedVoiceJitter, TwoBoundariesThatCrossDoNotHoldTheRunOnTheWaveform) {
  const VoiceSettings s = CrossCheckSource(Breathy(MaleVoice(Vowel::U), 161, 2.0, 1.0, 30, 22050, 2329));
  const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.grossCycles, 0);
  EXPECT_NEAR(r.jitter, r.trueJitter, 0.35);
}

// Breath noise passes through the same formants as the voice: at each cycle's peak it adds what
// looks like a change of that cycle's level, and the peaks of these vowels at 20 dB read their
// shimmer 0.14 to 0.31 dB high (0.24 on average). Read on the flow the prediction residual brings
// back, where the noise is weakest beside the voice, they stay within about 0.1 dB of the truth.
TEST(PrintedVoiceShimmer, BreathNoiseIsNotReadAsAChangeOfLevel) {
  struct Case {
    VoiceSettings voice;
    double f0, jitter, shimmer;
    int rate;
  };
  const Case cases[] = {{MaleVoice(Vowel::A), 110, 0.5, 1.0, 22050},   {MaleVoice(Vowel::U), 135, 1.5, 4.0, 44100},
                        {FemaleVoice(Vowel::I), 205, 0.3, 2.0, 44100}, {FemaleVoice(Vowel::O), 245, 1.0, 6.0, 22050},
                        {ChildVoice(Vowel::E), 300, 0.8, 3.0, 44100},  {ChildVoice(Vowel::A), 370, 0.4, 1.5, 22050}};
  double error = 0;
  for (const Case& c : cases) {
    const VoiceSettings s = Breathy(c.voice, c.f0, c.jitter, c.shimmer, 20, c.rate,
                                    static_cast<std::uint32_t>(5003 + c.f0 + c.rate / 1000));
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << c.f0 << " Hz";
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.12) << c.f0 << " Hz, " << c.rate << " Hz";
    error += std::fabs(r.shimmerDb - r.trueShimmerDb);
  }
  EXPECT_LE(error / std::size(cases), 0.08) << "mean |shimmer error|, dB";
}

// Steady voices with 1 % of shimmer in breath noise at 20 dB: the mean of their printed shimmers'
// errors, in dB.
struct SteadyBreathyVoice {
  VoiceSettings voice;
  double f0;
  int rate;
};
template <std::size_t N>
double MeanShimmerErrorInBreathNoise(const SteadyBreathyVoice (&cases)[N], std::uint32_t seed) {
  double error = 0;
  for (const SteadyBreathyVoice& c : cases) {
    const VoiceSettings s = Breathy(c.voice, c.f0, 0.5, 1.0, 20, c.rate, static_cast<std::uint32_t>(seed + c.f0));
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    EXPECT_TRUE(r.opened) << c.f0 << " Hz";
    error += std::fabs(r.shimmerDb - r.trueShimmerDb);
  }
  return error / N;
}

// Breath noise grows with the glottal flow: it is strongest at the end of the open phase, which
// the formants ring with at the peak, and weak later in the cycle, where the peaks' noise was read
// alone. These voices were printed up to 0.23 dB high (0.13 on average); their peaks' noise is
// read just before each peak too.
TEST(PrintedVoiceShimmer, BreathNoiseAtTheClosureIsCountedAsTheLevelsNoise) {
  const SteadyBreathyVoice cases[] = {{MaleVoice(Vowel::E), 145, 44100},
                                      {FemaleVoice(Vowel::E), 285, 22050},
                                      {FemaleVoice(Vowel::A), 205, 44100},
                                      {ChildVoice(Vowel::A), 330, 44100}};
  EXPECT_LE(MeanShimmerErrorInBreathNoise(cases, 7300), 0.1) << "mean |shimmer error|, dB";
}

// In a high voice the breath noise that the peaks carry is read only in part away from them (a
// child's /i/ at 380 Hz: a fifth of it), and its noisy peaks were kept; where the two readings'
// own changes clearly call for the rebuild, it is taken. These four read 0.17 dB over the truth
// on average before (0.26 and 0.22 for the children), 0.12 now.
TEST(PrintedVoiceShimmer, HighVoicesInBreathNoiseTakeTheRebuildTheirChangesCallFor) {
  const SteadyBreathyVoice cases[] = {{ChildVoice(Vowel::I), 370, 22050},
                                      {ChildVoice(Vowel::E), 460, 44100},
                                      {FemaleVoice(Vowel::I), 240, 22050},
                                      {MaleVoice(Vowel::E), 150, 44100}};
  EXPECT_LE(MeanShimmerErrorInBreathNoise(cases, 7700), 0.13) << "mean |shimmer error|, dB";
}

// Without noise the measured peaks are right, and the rebuilt levels must not replace them where
// they miss part of the voice: in a dark vowel the first formant rings into the next cycle, so a
// period change moves the next peak, which pulses of fixed shapes did not follow (a jitter of 2 %
// with 1 % of shimmer read 0.37 dB for 0.60).
TEST(PrintedVoiceShimmer, ACleanDarkVowelKeepsItsMeasuredPeaks) {
  for (const int rate : {22050, 44100}) {
    const VoiceSettings s = CrossCheckSource(
        Breathy(MaleVoice(Vowel::U), 140, 2.0, 1.0, 200, rate, 4029 + static_cast<std::uint32_t>(rate / 22050)));
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << rate << " Hz";
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.03) << rate << " Hz";
  }
}

// Clean jittery voices with much shimmer, from both pulses: their rebuilt levels followed the
// large changes of level only in part (0.04 to 0.11 dB low), where the peaks read them right.
TEST(PrintedVoiceShimmer, CleanJitteryVoicesReadTheirShimmer) {
  for (const bool polynomial : {false, true}) {
    for (const Vowel vowel : {Vowel::E, Vowel::I, Vowel::U}) {
      VoiceSettings s = Breathy(FemaleVoice(vowel), 220, 2.0, 8.0, 200, 22050, polynomial ? 4029 : 4022);
      if (polynomial) {
        s = CrossCheckSource(s);
      }
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened);
      EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.03)
          << (polynomial ? "polynomial" : "Rosenberg") << " pulse, vowel " << static_cast<int>(vowel);
    }
  }
}

// Held vowels of the pulse-train generator read through the print path, each shimmer within 0.1 dB
// of its truth: the mean of their errors, in dB.
struct HeldPulseVowel {
  double f0;
  Vowel vowel;
  torvi::test::Talker talker;
  std::uint32_t seed;
  int rate = 0;  // the generator's own when 0
};
template <std::size_t N>
double MeanShimmerErrorOfHeldVowels(const HeldPulseVowel (&cases)[N], double snr, double shimmer, double jitter) {
  double error = 0;
  for (const HeldPulseVowel& c : cases) {
    torvi::test::PulseTrainSettings s = HeldVowel(c.f0, c.vowel, c.talker, snr, c.seed);
    if (c.rate > 0) s.sampleRate = c.rate;
    s.shimmerPercent = shimmer;
    s.jitterPercent = jitter;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, vowel " << static_cast<int>(c.vowel));
    EXPECT_TRUE(r.opened);
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.1);
    error += std::fabs(r.shimmerDb - r.trueShimmerDb);
  }
  return error / N;
}

// Clean high voices whose cycles overlap, with 8 % shimmer: the peaks and the rebuilt levels each
// miss the overlap in their own way, and mixed by their difference as if it were noise, they lost
// the voice's own changes with it (a 300 Hz /u/ read 1.27 dB for 1.44, its peaks 1.39).
TEST(PrintedVoiceShimmer, ACleanHighVoiceKeepsTheChangesItsPeaksShow) {
  using torvi::test::Talker;
  const HeldPulseVowel cases[] = {{300, Vowel::U, Talker::Woman, 3900, 44100},
                                  {340, Vowel::O, Talker::Woman, 4357, 22050},
                                  {380, Vowel::I, Talker::Woman, 4831, 22050}};
  EXPECT_LE(MeanShimmerErrorOfHeldVowels(cases, 200, 8, 0.3), 0.05) << "mean |shimmer error|, dB";
}

// High voices with 1 % shimmer in white noise at 20 dB, where the rebuild follows their levels no
// better than the peaks: the noise made most of the peaks' changes, and the shimmer read up to
// 0.11 dB over the truth (0.074 on average). The white noise read above the peaks' band says how
// much of it the peaks still carry, and that share of their changes is taken out.
TEST(PrintedVoiceShimmer, WhiteNoiseInTheLevelsOfAHighVoiceIsTakenOut) {
  using torvi::test::Talker;
  const HeldPulseVowel cases[] = {{365, Vowel::A, Talker::Woman, 8101}, {425, Vowel::E, Talker::Woman, 8102},
                                  {450, Vowel::O, Talker::Man, 8104},   {480, Vowel::E, Talker::Woman, 8106},
                                  {390, Vowel::A, Talker::Man, 8107},   {440, Vowel::U, Talker::Woman, 8108}};
  EXPECT_LE(MeanShimmerErrorOfHeldVowels(cases, 20, 1, 0), 0.06) << "mean |shimmer error|, dB";
}

// Noise shaped like the voice, at 10 and 15 dB: the rebuilt levels follow the voice where the
// peaks carry the noise, and the noise the rebuild leaves after each peak says how far. Read
// between the closures of the residual instead, that noise came out too small for open vowels,
// which kept most of their noisy peaks (these read 0.2 to 0.8 dB over the truth).
TEST(PrintedVoiceShimmer, NoiseShapedLikeTheVoiceIsNotReadAsAChangeOfLevel) {
  struct Case {
    VoiceSettings voice;
    double f0;
    torvi::test::NoiseColour colour;
    double hnr;
    int rate;
  };
  using torvi::test::NoiseColour;
  const Case cases[] = {{FemaleVoice(Vowel::A), 190, NoiseColour::Formant, 15, 44100},
                        {MaleVoice(Vowel::E), 150, NoiseColour::Breath, 15, 44100},
                        {ChildVoice(Vowel::A), 320, NoiseColour::Formant, 15, 44100},
                        {FemaleVoice(Vowel::A), 180, NoiseColour::Breath, 10, 44100},
                        {MaleVoice(Vowel::A), 130, NoiseColour::Formant, 10, 22050}};
  double error = 0;
  for (const Case& c : cases) {
    VoiceSettings s = Breathy(c.voice, c.f0, 0.5, 3.0, c.hnr, c.rate, static_cast<std::uint32_t>(7100 + c.f0));
    s.noiseColour = c.colour;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    ASSERT_TRUE(r.opened) << c.f0 << " Hz";
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.25) << c.f0 << " Hz at " << c.hnr << " dB";
    error += std::fabs(r.shimmerDb - r.trueShimmerDb);
  }
  EXPECT_LE(error / std::size(cases), 0.15) << "mean |shimmer error|, dB";
}

}  // namespace

// The radar's norms were set for voices measured correctly: a clean voice (little jitter and
// shimmer, 30 dB of breath) printed from a speech-only recording shows every index it draws on the
// normal side of its norm (an index whose maximum lies below its norm is abnormal below it).
TEST(PrintedVoiceRadar, ACleanVoiceStaysWithinEveryNorm) {
  const VoiceSettings voices[] = {Breathy(MaleVoice(Vowel::A), 120, 0.3, 2, 30, 44100, 71),
                                  Breathy(FemaleVoice(Vowel::A), 220, 0.3, 2, 30, 22050, 72),
                                  Breathy(ChildVoice(Vowel::A), 300, 0.3, 2, 30, 44100, 73)};
  for (const VoiceSettings& settings : voices) {
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(settings));
    ASSERT_TRUE(r.opened) << settings.f0Hz << " Hz";
    for (int i = 0; i < kRadarIndices; ++i) {
      double normality = 0, maximum = 0;
      int display = 0;
      ASSERT_TRUE(timbrix::ParseIndexValue(timbrix::RadarDefault(i).valueText, &normality, &maximum, &display));
      if (display == 0 || r.radar[i] == DBL_MAX) continue;  // not drawn, or no airflow recorded
      if (maximum > normality) {
        EXPECT_LE(r.radar[i], normality) << kRadarNames[i] << ", " << settings.f0Hz << " Hz";
      } else {
        EXPECT_GE(r.radar[i], normality) << kRadarNames[i] << ", " << settings.f0Hz << " Hz";
      }
    }
  }
}

// Voices at 15 dB in each colour of noise, read through the print: breath, white, noise rising by
// 6 dB per octave and noise shaped by the vowel's own formants. Noise that rises with frequency
// crossed zero often enough within every frame for a plainly voiced vowel to be taken for a
// fricative (a single voiced record in two seconds), and the low-passed copy's zero crossings
// followed the noise: cycles were cut in two, merged or placed a formant period away, and a jitter
// of 0.2 % printed as several percent with an F0 spread of 5 to 80 Hz. Each must print a jitter
// within half a point of its cycles' and an F0 spread near theirs, and its HNR within 3 dB.
TEST(PrintedVoiceNoise, EveryColourAt15DbKeepsItsCycles) {
  struct Case {
    torvi::test::NoiseColour colour;
    VoiceSettings voice;
    double f0;
    double jitter;
  };
  using torvi::test::NoiseColour;
  const Case cases[] = {
      {NoiseColour::Breath, MaleVoice(Vowel::A), 110, 0.3},   {NoiseColour::Breath, FemaleVoice(Vowel::E), 220, 0.8},
      {NoiseColour::White, MaleVoice(Vowel::A), 110, 0.3},    {NoiseColour::White, FemaleVoice(Vowel::E), 220, 0.8},
      {NoiseColour::Tilted, MaleVoice(Vowel::A), 110, 0.3},   {NoiseColour::Tilted, FemaleVoice(Vowel::E), 220, 0.8},
      {NoiseColour::Formant, MaleVoice(Vowel::A), 110, 0.3},  {NoiseColour::Formant, FemaleVoice(Vowel::E), 220, 0.8},
  };
  std::uint32_t seed = 4711;
  for (const Case& c : cases) {
    VoiceSettings s = Breathy(c.voice, c.f0, c.jitter, 3.0, 15, 44100, seed++);
    s.noiseColour = c.colour;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    SCOPED_TRACE(testing::Message() << "noise " << static_cast<int>(c.colour) << ", F0 " << c.f0);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.grossCycles, 0);
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.5);
    EXPECT_NEAR(r.f0StdDev, r.trueF0StdDev, 0.3 * r.trueF0StdDev + 0.3);
    EXPECT_NEAR(r.hnrDb, r.trueHnrDb, 3);
  }
}

// A vibrato is no noise. Each cycle's periodic part was the average of the 25 cycles on either
// side, which a vibrato of a few percent spreads over its whole range: a clean voice with a 5 %
// vibrato at 220 Hz printed a cycle HNR of 14 dB (35 without it), one with 3 % in breath noise at
// 25 dB 17.6 dB (25.6 without). Each must print the HNR of the same voice without its vibrato,
// within 1.5 dB in noise; the clean voice, whose HNR measures only what the split itself leaves,
// stays above 30 dB.
TEST(PrintedVoiceNoise, AVibratoIsNotReadAsNoise) {
  struct Case {
    VoiceSettings voice;
    double f0, vibrato, hnr, tolerance;
  };
  const Case cases[] = {{FemaleVoice(Vowel::A), 220, 5, 200, 5},
                        {FemaleVoice(Vowel::A), 210, 3, 25, 1.5},
                        {MaleVoice(Vowel::A), 120, 3, 25, 1.5},
                        {MaleVoice(Vowel::E), 140, 4, 20, 1.5}};
  for (const Case& c : cases) {
    double hnr[2] = {};
    for (int vibrato = 0; vibrato < 2; ++vibrato) {
      VoiceSettings s = Breathy(c.voice, c.f0, 0.4, 3.0, c.hnr, 44100, static_cast<std::uint32_t>(6300 + c.f0));
      s.vibratoPercent = vibrato * c.vibrato;
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << c.f0 << " Hz";
      hnr[vibrato] = r.hnrDb;
    }
    EXPECT_NEAR(hnr[1], hnr[0], c.tolerance) << c.f0 << " Hz with a vibrato of " << c.vibrato << " %";
    if (c.hnr >= 200) {
      EXPECT_GT(hnr[1], 30) << c.f0 << " Hz, clean";
    }
  }
}

// A voice that breaks: the cycles of a run too short to be compared with 25 neighbours on each side
// have no ratio of their own, and the run's closing record none either. Counted in the zone's HNR
// as the -20 and 0 dB the curve draws them at, a clean 110 Hz voice with two breaks of 60 ms in
// its zone printed 26.5 dB for 35, with three 19.3; a 230 Hz one with three 25.1 for 32.8.
TEST(PrintedVoiceNoise, ShortRunsBetweenBreaksAreNotReadAsNoise) {
  for (const double f0 : {110.0, 230.0}) {
    double hnr[2] = {};
    for (const int breaks : {0, 3}) {
      VoiceSettings s = Breathy(f0 < 200 ? MaleVoice(Vowel::A) : FemaleVoice(Vowel::A), f0, 0.5, 3.0, 200, 44100, 77);
      torvi::test::SyntheticVoice v = torvi::test::MakeSyntheticVoice(s);
      const double zone = 1000.0 * static_cast<double>(v.speech.size()) / v.sampleRate / 2 - torvi::test::kStandardZoneMs / 2;
      for (int g = 0; g < breaks; ++g) {
        const auto from = static_cast<std::size_t>((zone + 200 + 180 * g) * v.sampleRate / 1000);
        std::fill_n(v.speech.begin() + static_cast<std::ptrdiff_t>(from), static_cast<std::ptrdiff_t>(60 * v.sampleRate / 1000), 0);
      }
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(v);
      ASSERT_TRUE(r.opened && IsDefined(r.hnrDb)) << f0 << " Hz, " << breaks << " breaks";
      hnr[breaks > 0] = r.hnrDb;
    }
    EXPECT_NEAR(hnr[1], hnr[0], 1.5) << f0 << " Hz: three breaks beside none";
  }
}

// Nor is it an alternation. What is left of its slow curve around each period correlates with the
// periods two on, as an alternation's long and short periods do, and clean low voices with a 5 %
// vibrato printed "-" for every perturbation cell, as if their two kinds of cycle could be placed
// apart; a vibrato's neighbouring periods do not oppose each other.
TEST(PrintedVoiceJitter, AVibratoIsNoAlternation) {
  for (const Vowel vowel : {Vowel::U, Vowel::O, Vowel::I}) {
    VoiceSettings s = Breathy(MaleVoice(vowel), 110, 0.3, 1.0, 200, 44100, 192 + 7 * static_cast<std::uint32_t>(vowel));
    s.vibratoPercent = 5;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
    SCOPED_TRACE(testing::Message() << "vowel " << static_cast<int>(vowel));
    ASSERT_TRUE(r.opened);
    ASSERT_TRUE(IsDefined(r.jitter) && IsDefined(r.shimmerDb));
    EXPECT_NEAR(r.jitter, r.trueJitter, 0.05);
  }
}

// A high voice with little jitter in noise under its first harmonics: the boundaries' errors, not
// the voice, made most of the jitter its marked periods show (a child's /a/ at 330 Hz with 0.2 %
// printed 0.42 to 0.49 % in breath or formant-shaped noise at 15 dB). Taken out where the periods
// show them, the print reads the cycles' own jitter and F0 spread.
TEST(PrintedVoiceNoise, TheBoundariesErrorsAreNotPrintedAsTheVoicesJitter) {
  using torvi::test::NoiseColour;
  for (const NoiseColour colour : {NoiseColour::Breath, NoiseColour::Formant}) {
    for (const std::uint32_t seed : {2415u, 2416u}) {
      VoiceSettings s = Breathy(torvi::test::ChildVoice(Vowel::A), 330, 0.2, 4.0, 15, 44100, seed);
      s.noiseColour = colour;
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      SCOPED_TRACE(testing::Message() << "noise " << static_cast<int>(colour) << ", seed " << seed);
      ASSERT_TRUE(r.opened);
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.12);
      EXPECT_NEAR(r.f0StdDev, r.trueF0StdDev, 0.3 * r.trueF0StdDev + 0.3);
    }
  }
}

// Breath noise in a high voice moves its boundaries far more than the noise's power tells: the
// periods show the errors' signature clearly, beyond what the noise alone was allowed to take out
// (a woman's /e/ at 300 Hz with 0.5 % of jitter in breath noise at 15 dB printed 1.06 %). Over
// these voices at 15 and 20 dB the mean error was 0.18 point, 0.15 now.
TEST(PrintedVoiceNoise, HighVoicesInBreathNoiseLoseTheErrorsTheirPeriodsShow) {
  const SteadyBreathyVoice cases[] = {{FemaleVoice(Vowel::E), 300, 22050}, {FemaleVoice(Vowel::E), 320, 44100},
                                      {ChildVoice(Vowel::E), 400, 22050},  {ChildVoice(Vowel::A), 360, 44100},
                                      {FemaleVoice(Vowel::A), 280, 22050}, {ChildVoice(Vowel::I), 350, 44100},
                                      {FemaleVoice(Vowel::I), 300, 44100}, {ChildVoice(Vowel::E), 450, 22050}};
  double error = 0;
  int defined = 0;
  for (const SteadyBreathyVoice& c : cases) {
    for (const double hnr : {15.0, 20.0}) {
      const VoiceSettings s = Breathy(c.voice, c.f0, 0.5, 2.0, hnr, c.rate, static_cast<std::uint32_t>(8100 + c.f0));
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << c.f0 << " Hz";
      if (r.jitter == DBL_MAX) continue;  // a cell left undefined is no wrong figure
      error += std::fabs(r.jitter - r.trueJitter);
      ++defined;
    }
  }
  ASSERT_GE(defined, 12);
  EXPECT_LE(error / defined, 0.16) << "mean |jitter error|, points";
}

// High voices with a low first formant and much jitter, in noise: the refinement drew each
// boundary toward its neighbours' midpoint by more than the waveform's own scatter called for,
// which smoothed the voice's own period changes too (a child's /u/ at 455 Hz with 2 % of jitter
// in formant-shaped noise at 20 dB printed 1.19 % for 2.05). Over these voices the mean error was
// 0.25 point and the readings 0.07 point low on average (0.19 and 0.01, that /u/ 1.42; the same
// /u/ in breath noise, which read 0.5 point high, is now left undefined, and the rest read 0.06
// point low on average).
TEST(PrintedVoiceNoise, HighJitterIsNotSmoothedAwayInNoise) {
  using torvi::test::ChildVoice;
  using torvi::test::NoiseColour;
  const SteadyBreathyVoice cases[] = {{FemaleVoice(Vowel::U), 235, 44100}, {FemaleVoice(Vowel::U), 265, 22050},
                                      {ChildVoice(Vowel::U), 410, 44100},  {ChildVoice(Vowel::U), 455, 22050},
                                      {ChildVoice(Vowel::O), 380, 44100},  {FemaleVoice(Vowel::I), 225, 22050}};
  double bias = 0, error = 0;
  int defined = 0;
  for (const SteadyBreathyVoice& c : cases) {
    for (const NoiseColour colour : {NoiseColour::Formant, NoiseColour::Breath}) {
      VoiceSettings s = Breathy(c.voice, c.f0, 2.0, 2.0, 20, c.rate, static_cast<std::uint32_t>(9300 + c.f0));
      s.noiseColour = colour;
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << c.f0 << " Hz";
      if (r.jitter == DBL_MAX) continue;  // a cell left undefined is no wrong figure
      bias += r.jitter - r.trueJitter;
      error += std::fabs(r.jitter - r.trueJitter);
      ++defined;
    }
  }
  ASSERT_GE(defined, 10);
  EXPECT_LE(error / defined, 0.23) << "mean |jitter error|, points";
  EXPECT_GE(bias / defined, -0.065) << "mean jitter error, points";
}

// The marking's own error, estimated where each boundary is placed, bounds what is taken out of the
// jitter as the marking's and decides where the jitter is left undefined. A voice whose closures
// are displaced at random (each period long when the one before is short) shows the signature of
// misplaced boundaries without any: without noise it keeps its jitter (a 110 Hz /a/ printed
// 0.259 % for 0.571 %), as do voices whose periods change independently. A breathy /i/ at 8 dB,
// whose boundaries follow the noise, prints no jitter far from its own (2.44 to 2.82 % were
// printed for 0.40 to 0.45), and rough low voices read well are printed.
TEST(PrintedVoiceJitter, TheMarkingsOwnErrorBoundsWhatIsTakenOutAndWhatIsPrinted) {
  struct Case {
    const char* what;
    VoiceSettings voice;
    double f0, jitter, closureShift, shimmer, hnr;
    torvi::test::NoiseColour colour;
    bool mayBeUndefined;
    double part, points;  // the tolerance: a part of the truth and points
  };
  using torvi::test::NoiseColour;
  const Case cases[] = {
      {"displaced closures", MaleVoice(Vowel::A), 110, 0, 0.57, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"strongly displaced closures", MaleVoice(Vowel::A), 110, 0, 0.9, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"displaced closures, dark vowel", MaleVoice(Vowel::U), 140, 0, 0.5, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"displaced closures, woman", FemaleVoice(Vowel::A), 220, 0, 0.5, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"displaced closures, child", ChildVoice(Vowel::U), 420, 0, 0.5, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"displaced closures at 20 dB", MaleVoice(Vowel::A), 110, 0, 0.57, 2, 20, NoiseColour::White, false, 0.2, 0},
      {"independent periods", MaleVoice(Vowel::A), 110, 0.66, 0, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"independent periods, woman", FemaleVoice(Vowel::A), 220, 0.6, 0, 2, 200, NoiseColour::White, false, 0.2, 0},
      {"rough low voice", MaleVoice(Vowel::A), 65, 1.0, 0, 8, 20, NoiseColour::White, false, 0, 0.3},
      {"rough low voice in noise", MaleVoice(Vowel::O), 65, 1.5, 0, 8, 10, NoiseColour::White, false, 0, 0.3},
      {"breathy /i/ at 8 dB", FemaleVoice(Vowel::I), 230, 0.4, 0, 2, 8, NoiseColour::Breath, true, 0, 1.0},
      {"breathy /i/ at 10 dB", FemaleVoice(Vowel::I), 230, 0.45, 0, 2, 10, NoiseColour::Breath, true, 0, 1.0},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t seed : {5101u, 5202u}) {
      VoiceSettings s = Breathy(c.voice, c.f0, c.jitter, c.shimmer, c.hnr, 44100, seed);
      s.closureShiftPercent = c.closureShift;
      s.noiseColour = c.colour;
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
      ASSERT_TRUE(r.opened);
      if (r.jitter == DBL_MAX && c.mayBeUndefined) continue;
      ASSERT_NE(r.jitter, DBL_MAX) << "a figure within reach is printed";
      EXPECT_NEAR(r.jitter, r.trueJitter, c.part * r.trueJitter + c.points);
    }
  }
}

// At 44.1 kHz the frame model's order reaches past a third of a child's period: it fits the
// harmonics besides the formants, and its residual's cycles, which then keep part of the cycle
// before, moved their boundaries with the period before: a clean /a/ at 420 Hz with 0.57 % of
// jitter printed 0.68.
TEST(PrintedVoiceJitter, AHighCleanVoiceIsNotMarkedByItsHarmonics) {
  for (const auto pulse : {torvi::test::GlottalPulse::Rosenberg, torvi::test::GlottalPulse::Polynomial}) {
    for (const std::uint32_t seed : {11u, 12u}) {
      VoiceSettings s = Breathy(ChildVoice(Vowel::A), 420, 0.6, 2.0, 200, 44100, seed);
      s.pulse = pulse;
      const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
      ASSERT_TRUE(r.opened) << seed;
      EXPECT_NEAR(r.jitter, r.trueJitter, 0.05) << static_cast<int>(pulse) << ", seed " << seed;
    }
  }
}

// A high voice's largest sample may fall on a peak of either sign, one place holding most of
// them. Boundaries marked on the speech's minima may sit on that place: a cycle read between two
// of them held its neighbour's peak now and then, two neighbours the same one, and a man's /a/
// raised to 500 Hz printed 0.20 dB of shimmer for 0.46. The spans start before that place.
TEST(PrintedVoiceShimmer, AHighVoicesPeaksOfEitherSignAreReadInTheirOwnCycles) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  for (const std::uint32_t seed : {912u, 913u}) {
    PulseTrainSettings s = HeldVowel(500, Vowel::A, Talker::Man, 200, seed);
    s.jitterPercent = 0.5;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.1);
  }
}

// A high voice in white noise: the rebuild of the levels follows its changes only in part (the
// pulses' tails reach into the next cycles) and read a woman's /a/ at 400 Hz with 3 % shimmer at
// 20 dB 0.18 dB for 0.30, a /u/ at 300 Hz 0.29 for 0.53. White noise is as strong above the
// voice's band as in it: read on the speech around the peaks, it is the peaks' own noise, and
// the peaks keep what the rebuild misses.
TEST(PrintedVoiceShimmer, HighVoicesInWhiteNoiseKeepThePeaksTheRebuildMisses) {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  struct Case {
    double f0;
    Vowel vowel;
    double shimmer;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{300, Vowel::U, 3, 964}, Case{400, Vowel::A, 3, 966}, Case{400, Vowel::A, 8, 967},
                        Case{500, Vowel::A, 8, 973}}) {
    PulseTrainSettings s = HeldVowel(c.f0, c.vowel, Talker::Woman, 20, c.seed);
    s.jitterPercent = 0.5;
    s.shimmerPercent = c.shimmer;
    const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s));
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, shimmer " << c.shimmer << " %");
    ASSERT_TRUE(r.opened);
    EXPECT_NEAR(r.shimmerDb, r.trueShimmerDb, 0.1);
  }
}
