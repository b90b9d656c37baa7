// The live analysis of one channel's block (level and median F0) on generated voices with known
// truth, the buzzer calibration's stability test, and the calibration's end as the document
// reports it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "CTapiroDoc.h"
#include "ChannelAnalysisBlock.h"
#include "Clock.h"
#include "IpcTestSupport.h"
#include "LibRegistry.h"
#include "MathIntensity.h"
#include "PulseTrainVoice.h"
#include "PulseVoices.h"
#include "RegisteredMessages.h"
#include "SyntheticVoice.h"
#include "ToneFixtures.h"
#include "TapiroTestSupport.h"

using torvi::test::kFrames;
using torvi::test::TapiroFixture;

namespace {

struct Result {
  double level = 0;
  double f0 = 0;
};

// One block through a channel's worker, as the document hands it over.
Result Analyse(const std::int16_t* samples, double f0UpperLimit = 0) {
  ChannelAnalysisBlock block;
  block.f0Switch = 1;
  block.intensitySwitch = 1;
  block.f0UpperLimit = f0UpperLimit;
  block.worker = std::thread([&block] { CTapiroDoc::AnalysisThread(&block); });
  {
    std::lock_guard<std::mutex> lock(block.lock);
    std::copy(samples, samples + ChannelAnalysisBlock::kBlockLength, block.block);
    block.newBlock = true;
  }
  block.wake.notify_one();
  EXPECT_TRUE(torvi::test::WaitFor([&] {
    std::lock_guard<std::mutex> lock(block.lock);
    return !block.newBlock && !block.busy;
  }));
  Result result;
  {
    std::lock_guard<std::mutex> lock(block.lock);
    result = {block.lastLevel, block.lastF0};
    block.state = ChannelAnalysisBlock::kStopRequested;
  }
  block.wake.notify_all();
  block.worker.join();
  EXPECT_EQ(block.state, ChannelAnalysisBlock::kStopped);
  return result;
}

torvi::test::SyntheticVoice Voice(double f0, double peak, std::uint32_t seed) {
  torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
  settings.sampleRate = 22050;
  settings.f0Hz = f0;
  settings.silenceBeforeMs = 0;
  settings.silenceAfterMs = 0;
  settings.voicedMs = 600;
  settings.jitterPercent = 0.5;
  settings.shimmerPercent = 2;
  settings.hnrDb = 25;
  settings.peakLevel = peak;
  settings.seed = seed;
  return torvi::test::MakeSyntheticVoice(settings);
}

TEST(TapiroAnalysis, F0OfGeneratedVoicesWithin2Percent) {
  for (double f0 : {110.0, 220.0, 330.0}) {
    for (std::uint32_t seed : {1u, 7u}) {
      SCOPED_TRACE(testing::Message() << f0 << " Hz, seed " << seed);
      const auto voice = Voice(f0, 0.5, seed);
      const std::int16_t* block = voice.speech.data() + 4000;
      const double truth = voice.MeanF0(4000 * 1000.0 / 22050, (4000 + kFrames) * 1000.0 / 22050);
      const Result result = Analyse(block, 500);
      EXPECT_NEAR(result.f0, truth, truth * 0.02);
    }
  }
}

TEST(TapiroAnalysis, LevelFollowsTheVoiceAndSilenceReadsTheFloor) {
  const auto loud = Voice(220, 0.5, 3);
  std::vector<std::int16_t> soft(loud.speech.size());
  for (std::size_t i = 0; i < soft.size(); ++i) soft[i] = static_cast<std::int16_t>(std::lround(loud.speech[i] * 0.1));
  const Result a = Analyse(loud.speech.data() + 4000, 500);
  const Result b = Analyse(soft.data() + 4000, 500);
  EXPECT_NEAR(a.level - b.level, 20.0, 0.5);

  const std::vector<std::int16_t> silence(kFrames, 0);
  const Result quiet = Analyse(silence.data());
  EXPECT_TRUE(std::isfinite(quiet.level));
  EXPECT_NEAR(quiet.level, 20 * std::log10(3.2e-6) + 110, 1e-6);
  EXPECT_EQ(quiet.f0, 0.0);
}

// A block that straddles a note's end or start: the F0 it reports is the note's, and so is the
// level paired with it, that of the voice the F0 was measured in, not that of the whole block with
// the silence in it (half the block voiced read 3 dB low, 30 % 5.4 dB).
TEST(TapiroAnalysis, ABlockAtANotesEdgePairsTheNotesF0WithTheNotesLevel) {
  struct Case {
    double voicedShare;
    bool noteEnds;  // voice then silence; else silence then voice
  };
  const auto note = Voice(220, 0.5, 5);
  const Result steady = Analyse(note.speech.data() + 4000, 250);
  ASSERT_NEAR(steady.f0, 220, 220 * 0.02);
  int paired = 0;
  for (const Case& c : {Case{0.3, true}, Case{0.5, true}, Case{0.75, true}, Case{0.9, true}, Case{0.5, false}, Case{0.75, false},
                        Case{0.9, false}}) {
    SCOPED_TRACE(testing::Message() << c.voicedShare * 100 << " % voiced, the note " << (c.noteEnds ? "ends" : "starts"));
    const int voiced = static_cast<int>(c.voicedShare * kFrames);
    std::vector<std::int16_t> block(kFrames, 0);
    const std::int16_t* voice = note.speech.data() + 4000;
    if (c.noteEnds) {
      std::copy(voice, voice + voiced, block.begin());
    } else {
      std::copy(voice + (kFrames - voiced), voice + kFrames, block.begin() + (kFrames - voiced));
    }
    const Result edge = Analyse(block.data(), 250);
    if (edge.f0 == 0) continue;
    ++paired;
    EXPECT_NEAR(edge.f0, 220, 220 * 0.03);
    EXPECT_NEAR(edge.level, steady.level, 0.5);
  }
  EXPECT_GE(paired, 4) << "the blocks where the note ends keep its F0";
}

// A steady tone of the singer at one F0: a sung vowel, or a near-sine as high notes are.
std::vector<std::int16_t> SungTone(bool vowel, double f0, std::uint32_t seed) {
  return torvi::test::MakeSungNote(vowel, f0, 22050, 600, seed);
}

// Each register's limit cuts a voice above it: the block is unvoiced, never one of the voice's
// subharmonics below the limit (523 Hz under 500 Hz read 74.75 Hz, seven periods).
TEST(TapiroAnalysis, TonesJustAboveARegistersLimitReadNoF0BelowIt) {
  for (double limit : {125.0, 250.0, 500.0, 1000.0, 2000.0}) {
    for (double above : {1.02, 1.05, 1.2, 1.5}) {
      for (bool vowel : {true, false}) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
          const double f0 = limit * above;
          SCOPED_TRACE(testing::Message() << (vowel ? "vowel " : "tone ") << f0 << " Hz under " << limit << " Hz, seed " << seed);
          const auto tone = SungTone(vowel, f0, seed);
          const Result result = Analyse(tone.data() + 4000, limit);
          EXPECT_TRUE(result.f0 == 0 || result.f0 >= limit) << result.f0;
        }
      }
    }
  }
}

// The same registers keep the voices below their limits, the vowel at 450 Hz among them though
// its second harmonic, on the first formant, carries most of its power, and the notes right under
// the highest register's limit (1800 and 1940 Hz read unvoiced).
TEST(TapiroAnalysis, TonesBelowARegistersLimitKeepTheirF0) {
  struct Case {
    double limit, f0;
  };
  for (const Case& c : {Case{125, 75}, Case{125, 112.5}, Case{250, 150}, Case{250, 225}, Case{500, 300},
                        Case{500, 450}, Case{1000, 600}, Case{1000, 950}, Case{2000, 1500}, Case{2000, 1800},
                        Case{2000, 1940}}) {
    for (bool vowel : {true, false}) {
      SCOPED_TRACE(testing::Message() << (vowel ? "vowel " : "tone ") << c.f0 << " Hz under " << c.limit << " Hz");
      const auto tone = SungTone(vowel, c.f0, 4);
      const Result result = Analyse(tone.data() + 4000, c.limit);
      EXPECT_NEAR(result.f0, c.f0, c.f0 * 0.02);
    }
  }
}

// A block scaled to read `levelDb` on the block level meter.
std::vector<std::int16_t> AtLevel(const std::int16_t* block, double levelDb) {
  MathIntensity intensity;
  const double level = BlockLevel(intensity, block, kFrames);
  const double gain = std::pow(10.0, (levelDb - level) / 20);
  std::vector<std::int16_t> out(block, block + kFrames);
  for (std::int16_t& v : out) v = static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -32768.0, 32767.0)));
  return out;
}

// Tones just under a register's limit whose energy lies in harmonics above it: the band the
// detector's voicing listens to holds little of them, yet they read voiced and at their F0 from a
// soft to a loud voice, not only when loud (they read unvoiced up to 85 dB). Noise at the same
// levels, white or a low rumble, reads unvoiced.
TEST(TapiroAnalysis, TonesUnderALimitWithTheirEnergyAboveItReadAtEveryLevel) {
  const auto strongSecond = torvi::test::HarmonicToneOf(225, {0.3, 1, 0.25, 0.1}, 22050, 8000, 35, 5);
  torvi::test::VoiceSettings s = torvi::test::FemaleVoice(torvi::test::Vowel::O);
  s.sampleRate = 22050;
  s.f0Hz = 242.5;
  s.silenceBeforeMs = s.silenceAfterMs = 0;
  s.voicedMs = 400;
  s.jitterPercent = 0.5;
  s.hnrDb = 30;
  const auto vowel = torvi::test::MakeSyntheticVoice(s);
  const auto pulses = torvi::test::ResonatedPulses(240, {{480, 70}, {880, 90}, {2500, 150}}, 22050, 8000, 30, 3);
  struct Case {
    const char* what;
    const std::int16_t* block;
    double f0;
  };
  for (const Case& c : {Case{"strong second harmonic", strongSecond.data() + 4000, 225},
                        Case{"vowel", vowel.speech.data() + 4000, 242.5}, Case{"pulses", pulses.data() + 4000, 240}}) {
    for (double levelDb : {65.0, 70.0, 75.0, 80.0, 85.0, 90.0, 95.0}) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << levelDb << " dB");
      const auto block = AtLevel(c.block, levelDb);
      EXPECT_NEAR(BlockF0(22050, block.data(), kFrames, false, 0, 250), c.f0, c.f0 * 0.02);
    }
  }
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0.0, 1000.0);
  std::vector<std::int16_t> white(kFrames), rumble(kFrames);
  double low = 0;
  for (int i = 0; i < kFrames; ++i) {
    white[i] = static_cast<std::int16_t>(std::lround(gauss(random)));
    low = 0.98 * low + 0.2 * gauss(random);
    rumble[i] = static_cast<std::int16_t>(std::lround(low));
  }
  for (double levelDb : {65.0, 75.0, 85.0, 95.0}) {
    for (double limit : {250.0, 500.0, 2000.0}) {
      EXPECT_EQ(BlockF0(22050, AtLevel(white.data(), levelDb).data(), kFrames, false, 0, limit), 0.0) << levelDb;
      EXPECT_EQ(BlockF0(22050, AtLevel(rumble.data(), levelDb).data(), kFrames, false, 0, limit), 0.0) << levelDb;
    }
  }
}

// The block F0 of voices whose low harmonic sits on a first formant, of three kinds (glottal
// pulses through vowel formants, harmonics of set amplitudes, impulses through other formants),
// under the register that holds them: within 2 % of the block's own cycle rate.
TEST(TapiroAnalysis, BlockF0WhereAHarmonicSitsOnAFormant) {
  int voices = 0, misses = 0;
  const auto check = [&](const std::int16_t* block, double truth, double limit, const std::string& what) {
    ++voices;
    const double f0 = BlockF0(22050, block, kFrames, false, 0, limit);
    if (std::fabs(f0 - truth) <= 0.02 * truth) return;
    ++misses;
    ADD_FAILURE() << what << " under " << limit << " Hz reads " << f0;
  };
  for (torvi::test::Vowel vowel : {torvi::test::Vowel::A, torvi::test::Vowel::E, torvi::test::Vowel::I,
                                   torvi::test::Vowel::O, torvi::test::Vowel::U, torvi::test::Vowel::Neutral}) {
    for (double f0 : {90.0, 110.0, 130.0, 160.0, 166.0, 180.0, 185.0, 220.0, 240.0, 300.0, 400.0}) {
      for (double hnrDb : {200.0, 20.0}) {
        torvi::test::VoiceSettings s = f0 < 150 ? torvi::test::MaleVoice(vowel) : torvi::test::FemaleVoice(vowel);
        s.sampleRate = 22050;
        s.f0Hz = f0;
        s.hnrDb = hnrDb;
        s.jitterPercent = 0.5;
        s.silenceBeforeMs = s.silenceAfterMs = 0;
        s.voicedMs = 300;
        s.seed = static_cast<std::uint32_t>(f0);
        const auto v = torvi::test::MakeSyntheticVoice(s);
        const double truth = v.MeanF0(2000 * 1000.0 / 22050, (2000 + kFrames) * 1000.0 / 22050);
        for (double limit : {250.0, 500.0}) {
          if (f0 < limit * 0.95) check(v.speech.data() + 2000, truth, limit, "vowel " + std::to_string(static_cast<int>(vowel)) + " " + std::to_string(f0) + " Hz at " + std::to_string(hnrDb) + " dB");
        }
      }
    }
  }
  const std::vector<std::vector<double>> shapes = {
      {1, 3, 0.5, 0.2}, {0.2, 0.3, 0.5, 0.6, 2, 0.5, 0.2}, {0.3, 1, 0.1, 0.4}, {0.1, 0.4, 1.5, 0.4, 0.1}};
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    for (double f0 : {90.0, 120.0, 180.0, 240.0, 300.0, 450.0}) {
      // A fundamental 20 dB under its fifth harmonic at 2250 Hz is beyond what the block's
      // voicing hears, even on its wider second look.
      if (k == 1 && f0 > 400) continue;
      const auto x = torvi::test::HarmonicToneOf(f0, shapes[k], 22050, kFrames, 25, static_cast<unsigned>(k) + 3);
      check(x.data(), f0, 500, "tone " + std::to_string(k) + " " + std::to_string(f0) + " Hz");
    }
  }
  const std::vector<std::vector<torvi::test::ResonatorFormant>> sets = {
      {{320, 60}, {800, 80}, {2300, 150}, {3300, 200}}, {{480, 70}, {880, 90}, {2500, 150}},
      {{700, 100}, {1200, 120}, {2600, 160}}, {{280, 50}, {2250, 120}, {2900, 160}}};
  for (std::size_t k = 0; k < sets.size(); ++k) {
    for (double f0 : {85.0, 100.0, 120.0, 150.0, 160.0, 175.0, 200.0, 230.0, 240.0, 320.0, 420.0}) {
      const auto x = torvi::test::ResonatedPulses(f0, sets[k], 22050, kFrames, 25, static_cast<unsigned>(f0), 0.0);
      check(x.data(), f0, 500, "pulses " + std::to_string(k) + " " + std::to_string(f0) + " Hz");
    }
  }
  // A pressed /e/ whose narrow first formant sits on its second harmonic, beyond the register:
  // it repeats at half its period nearly as well as at the period and read no F0 at all.
  for (double f0 : {330.0, 345.0}) {
    const auto v = torvi::test::MakePulseTrainVoice(
        torvi::test::PressedOnSecondHarmonic(f0, torvi::test::Vowel::E, 60, 22050, static_cast<std::uint32_t>(f0)));
    const int from = static_cast<int>(v.speech.size() / 2);
    check(v.speech.data() + from, v.MeanF0(from * 1000.0 / 22050, (from + kFrames) * 1000.0 / 22050), 650,
          "pressed /e/ " + std::to_string(f0) + " Hz");
  }
  std::printf("block F0: %d voices, %d off by more than 2 %%\n", voices, misses);
}

// Each row: the F0 of successive blocks (level 60 + block index), and the maximum stable level
// the test ends with.
struct StabilityCase {
  const char* name;
  std::vector<double> f0;
  double expected;
};

std::vector<double> Repeat(double f0, int count) { return std::vector<double>(static_cast<std::size_t>(count), f0); }

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TapiroCalibration, BuzzerStability) {
  const StabilityCase cases[] = {
      {"ten blocks after the first are not yet stable", Repeat(2300, 11), 0},
      {"the eleventh raises the maximum", Repeat(2300, 12), 71},
      {"every stable block raises it further", Repeat(2300, 15), 74},
      {"drift within 300 Hz stays stable", Join(Repeat(2300, 6), Repeat(2550, 8)), 73},
      {"a 300 Hz jump resets the maximum", Join(Repeat(2300, 14), Repeat(2600, 1)), 0},
      {"tracking starts again after a jump", Join(Join(Repeat(2300, 14), Repeat(2600, 1)), Repeat(2600, 12)), 86},
      {"never in range", Repeat(1900, 20), 0},
      {"out of range keeps what was reached", Join(Repeat(2300, 13), Repeat(1000, 2)), 72},
  };
  for (const StabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuzzerTracking tracking;
    double maximum = 0;
    for (std::size_t i = 0; i < c.f0.size(); ++i) maximum = TrackBuzzer(tracking, c.f0[i], 60.0 + static_cast<double>(i), 2300, maximum);
    EXPECT_DOUBLE_EQ(maximum, c.expected);
  }
}

// The end of a calibration is noticed at the first input notification more than 5 s after its
// start, once, and told to the analysis program only in a real-time mode.
TEST(TapiroCalibration, EndIsPostedOnceAfterFiveSecondsInRealTimeModes) {
  for (const char* mode : {"/rtv", "/rtb", ""}) {
    SCOPED_TRACE(mode);
    TapiroFixture fixture;
    fixture.fake.SetCaptureSignal(std::vector<std::int16_t>(200 * kFrames, 0));
    std::vector<std::string> arguments = {"wave", "int"};
    if (*mode) arguments.push_back(mode);
    auto doc = fixture.MakeDoc(arguments);
    const UINT ended = torvi::sys::RegisterWindowMessage("TORVIRECORDINTENSITYCALIBRATEENDED");
    ASSERT_TRUE(fixture.Start(*doc));
    fixture.Advance(*doc, 1);
    doc->StartCalibration();
    const std::uint32_t started = fixture.Now();
    EXPECT_TRUE(doc->IsCalibrating());
    while (fixture.Now() - started <= 5000) {
      fixture.Advance(*doc, 1);
      if (fixture.Now() - started <= 5000) {
        EXPECT_TRUE(doc->IsCalibrating());
      }
    }
    EXPECT_FALSE(doc->IsCalibrating());
    // Silence is never a stable tone: not calibrated, and that is what is stored.
    EXPECT_EQ(doc->GetCalibrationValue(1), 0.0f);
    EXPECT_EQ(doc->GetLastCalibrationValue(), 0.0f);
    fixture.Feed(*doc, 3);
    ASSERT_TRUE(fixture.AllDelivered());
    EXPECT_EQ(fixture.Count(ended), *mode ? 1 : 0);
  }
}

TEST(TapiroCalibration, ARecalledCalibrationCorrectsTheLevel) {
  TapiroFixture fixture;
  {
    LibRegistry registry("Kalimo");
    registry.WriteProfileFloat("LastCalibrationValue", 95.0f);
  }
  fixture.fake.SetCaptureSignal(Voice(220, 0.5, 5).speech);
  auto doc = fixture.MakeDoc({"wave", "int"});
  EXPECT_EQ(doc->GetLevel(1), 0.0);  // no block yet
  ASSERT_TRUE(fixture.Start(*doc));
  EXPECT_EQ(doc->GetLastCalibrationValue(), 95.0f);
  EXPECT_EQ(doc->GetLevel(2), 0.0);
  EXPECT_EQ(doc->GetF0(2), 0.0);
  fixture.Advance(*doc, 3);
  ASSERT_TRUE(torvi::test::WaitFor([&] { return doc->GetLevel(1) > 10; }));
  const double raw = doc->GetLevel(1);
  doc->RecallCalibration();
  EXPECT_EQ(doc->GetCalibrationValue(1), 95.0f);
  // Calibrated 95 dB for a buzzer of 85 dB: every level reads 10 dB lower.
  EXPECT_NEAR(doc->GetLevel(1), raw - 10.0, 1e-9);
}

TEST(TapiroCalibration, RegistersGiveTheLiveUpperLimits) {
  TapiroFixture fixture;
  auto doc = fixture.MakeDoc({"wave", "f0"});
  ASSERT_TRUE(fixture.Start(*doc));
  const double limits[] = {125, 250, 500, 1000, 2000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(doc->SetF0Register(i), limits[i]);
  EXPECT_EQ(doc->SetF0Register(5), 0.0);
  EXPECT_EQ(doc->GetF0Register(), 4);
}

// A voice through the whole document: the worker's F0 and level reach the getters.
TEST(TapiroAnalysis, TheDocumentReportsTheVoicesF0AndLevel) {
  TapiroFixture fixture;
  const auto voice = Voice(220, 0.5, 9);
  fixture.fake.SetCaptureSignal(voice.speech);
  auto doc = fixture.MakeDoc({"wave", "f0", "int"});
  ASSERT_TRUE(fixture.Start(*doc));
  doc->SetF0Register(2);
  fixture.Advance(*doc, 3);
  ASSERT_TRUE(torvi::test::WaitFor([&] { return doc->GetF0(1) > 0 && doc->GetLevel(1) > 10; }));
  EXPECT_NEAR(doc->GetF0(1), 220, 220 * 0.02);
  EXPECT_GT(doc->GetPeak(1), 10000);
}

}  // namespace
