// The synthetic voice generator: its truth is what it really produced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SyntheticVoice.h"

using namespace torvi::test;

TEST(SyntheticVoice, SameSeedSameVoiceOtherSeedOtherNoise) {
  VoiceSettings s = FemaleVoice(Vowel::E);
  // Jitter and noise are switched on so that the seed has something to act on.
  s.jitterPercent = 1;
  s.hnrDb = 25;
  s.voicedMs = 300;
  const SyntheticVoice a = MakeSyntheticVoice(s);
  const SyntheticVoice b = MakeSyntheticVoice(s);
  EXPECT_EQ(a.speech, b.speech);
  EXPECT_EQ(a.egg, b.egg);
  s.seed = 2;
  const SyntheticVoice c = MakeSyntheticVoice(s);
  EXPECT_NE(a.speech, c.speech);
  // Speech could differ through the added noise alone; a different end of the first cycle shows
  // that the seed reaches the cycle lengths too.
  EXPECT_NE(a.cycles.front().endMs, c.cycles.front().endMs);
}

TEST(SyntheticVoice, RealisedPerturbationsAreNearTheSettings) {
  struct Case {
    double jitter, shimmer, hnr;
  };
  for (const Case& c : {Case{0.5, 3, 30}, Case{1, 6, 20}, Case{2, 10, 12}}) {
    VoiceSettings s = MaleVoice(Vowel::A);
    // Random draws only approach their setting over many cycles, hence the long voice and bands
    // relative to the setting: a jitter of 1 may come out between 0.8 and 1.2.
    s.voicedMs = 3000;
    s.jitterPercent = c.jitter;
    s.shimmerPercent = c.shimmer;
    s.hnrDb = c.hnr;
    const SyntheticVoice v = MakeSyntheticVoice(s);
    EXPECT_NEAR(v.LocalJitterPercent(), c.jitter, 0.2 * c.jitter);
    // Each cycle's peak also carries the ringing of the one before, which smooths the shimmer.
    EXPECT_NEAR(v.LocalShimmerPercent(), c.shimmer, 0.35 * c.shimmer);
    EXPECT_NEAR(v.HnrDb(), c.hnr, 0.3);
  }
}

TEST(SyntheticVoice, CyclesFollowTheContourAndSilenceSurroundsThem) {
  VoiceSettings s = MaleVoice(Vowel::U);
  s.contour = F0Contour::Glide;
  s.f0Hz = 100;
  s.f0EndHz = 200;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  ASSERT_FALSE(v.cycles.empty());
  EXPECT_NEAR(v.cycles.front().f0Hz, 100, 1);
  EXPECT_NEAR(v.cycles.back().f0Hz, 200, 2);
  for (std::size_t i = 1; i < v.cycles.size(); ++i) {
    // Exact equality: cycles must join with neither gap nor overlap.
    EXPECT_EQ(v.cycles[i].startMs, v.cycles[i - 1].endMs);
    EXPECT_GE(v.cycles[i].f0Hz, v.cycles[i - 1].f0Hz - 1e-9);
  }
  EXPECT_GE(v.cycles.front().startMs, s.silenceBeforeMs);
  EXPECT_LE(v.cycles.back().endMs, s.silenceBeforeMs + s.voicedMs);
  // One sample short of the nominal silence, to stay clear of its boundary.
  const std::size_t before = static_cast<std::size_t>(s.silenceBeforeMs * s.sampleRate / 1000) - 1;
  EXPECT_TRUE(std::all_of(v.speech.begin(), v.speech.begin() + before, [](short x) { return x == 0; }));
  // The last cycle's ringing gets 60 ms to die away, after which one unit of residue is still
  // allowed.
  const std::size_t after = static_cast<std::size_t>((v.phonationEndMs + 60) * s.sampleRate / 1000);
  EXPECT_TRUE(std::all_of(v.speech.begin() + after, v.speech.end(), [](short x) { return std::abs(x) <= 1; }));
  double largest = 0;
  for (short x : v.speech) largest = std::max(largest, std::fabs(x / 32767.0));
  EXPECT_NEAR(largest, s.peakLevel, 1e-3);

  s.contour = F0Contour::Steps;
  s.stepsHz = {110, 220};
  const SyntheticVoice steps = MakeSyntheticVoice(s);
  // The two steps are read 250 and 750 ms into the voicing.
  EXPECT_NEAR(steps.F0At(s.silenceBeforeMs + 250), 110, 1e-6);
  EXPECT_NEAR(steps.F0At(s.silenceBeforeMs + 750), 220, 1e-6);
  EXPECT_EQ(steps.F0At(50), 0);
}

// The EGG contact is steepest at each closure and peaks just after it; the truth's peak
// amplitude is the voice's own largest sample in its response to the closure, from half the
// period before to half the period after it.
TEST(SyntheticVoice, EggAndAmplitudesFollowTheCycles) {
  VoiceSettings s = MaleVoice(Vowel::A);
  s.shimmerPercent = 5;
  // At 200 dB the noise is 10^-10 of the signal's amplitude, far below one 16-bit unit, so it
  // cannot move the steepest rise.
  s.eggHnrDb = 200;
  const SyntheticVoice v = MakeSyntheticVoice(s);
  const double perMs = v.sampleRate / 1000.0;
  // Two cycles are skipped at each end, which keeps cycle i - 1 valid; adding 2 to i avoids an
  // unsigned wrap on short lists.
  for (std::size_t i = 2; i + 2 < v.cycles.size(); ++i) {
    const GlottalCycle& c = v.cycles[i];
    const int from = static_cast<int>(std::ceil(c.startMs * perMs));
    int steepest = from;
    for (int k = from - 20; k < from + 20; ++k) {
      if (v.egg[k + 1] - v.egg[k] > v.egg[steepest + 1] - v.egg[steepest]) steepest = k;
    }
    EXPECT_NEAR(steepest / perMs, c.startMs, 0.05) << "cycle " << i;
    const double before = c.startMs - v.cycles[i - 1].startMs;
    // After an 8 ms cycle, a 10 ms one is searched from 4 ms before its start to 5 ms after. The
    // 1e-9 stops rounding from pushing a bound that falls on a sample to the next one.
    const int responseFrom = static_cast<int>(std::ceil((c.startMs - before / 2) * perMs - 1e-9));
    const int responseTo = static_cast<int>(std::ceil((c.startMs + (c.endMs - c.startMs) / 2) * perMs - 1e-9));
    int peak = responseFrom;
    for (int k = responseFrom; k < responseTo; ++k) {
      if (std::abs(v.speech[k]) > std::abs(v.speech[peak])) peak = k;
    }
    EXPECT_NEAR(std::abs(v.speech[peak]) / 32767.0, c.peakAmplitude, 1e-4) << "cycle " << i;
    EXPECT_NEAR(peak / perMs, c.peakTimeMs, 1e-9) << "cycle " << i;
  }
}
