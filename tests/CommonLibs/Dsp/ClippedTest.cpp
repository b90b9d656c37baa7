// Samples cut flat at full scale, restored from the waveform around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DspClipped.h"
#include "PulseTrainVoice.h"
#include "SyntheticVoice.h"

namespace {

namespace voices = torvi::test;
using torvi::dsp::kRestoredScale;
using torvi::dsp::RestoreClippedSamples;
using voices::Vowel;

std::vector<short> Samples(const std::vector<std::int16_t>& v) { return {v.begin(), v.end()}; }

// The same voice recorded at 0.35 of full scale and again at 1.4 (cut by 3 dB), with and without
// noise: over the cut samples the restored copy lies far nearer the voice than the cut one.
TEST(RestoreClippedSamples, BringsTheCutPeaksNearTheVoice) {
  struct Case {
    bool pulses;
    double f0, snr;
    Vowel vowel;
    int fs;
  };
  const Case cases[] = {{false, 110, 200, Vowel::A, 44100}, {true, 230, 200, Vowel::O, 22050},
                        {true, 400, 200, Vowel::I, 48000}, {false, 150, 30, Vowel::U, 44100}};
  std::uint32_t seed = 4410;
  for (const Case& c : cases) {
    ++seed;
    SCOPED_TRACE(testing::Message() << c.f0 << " Hz, " << c.snr << " dB");
    std::vector<short> level[2];
    for (const int loud : {0, 1}) {
      const double peak = loud ? 1.4 : 0.35;
      if (c.pulses) {
        voices::PulseTrainSettings s;
        s.sampleRate = c.fs;
        s.f0Hz = c.f0;
        s.vowel = c.vowel;
        s.talker = voices::Talker::Woman;
        s.jitterPercent = 0.5;
        s.shimmerPercent = 3;
        s.snrDb = c.snr;
        s.peakLevel = peak;
        s.seed = seed;
        level[loud] = Samples(voices::MakePulseTrainVoice(s).speech);
      } else {
        voices::VoiceSettings s = voices::MaleVoice(c.vowel);
        s.sampleRate = c.fs;
        s.f0Hz = s.f0EndHz = c.f0;
        s.jitterPercent = 0.5;
        s.shimmerPercent = 3;
        s.hnrDb = c.snr;
        s.noiseColour = voices::NoiseColour::White;
        s.peakLevel = peak;
        s.seed = seed;
        level[loud] = Samples(voices::MakeSyntheticVoice(s).speech);
      }
    }
    const std::vector<short>& quiet = level[0];
    const std::vector<short>& cut = level[1];
    ASSERT_EQ(quiet.size(), cut.size());
    std::vector<short> restored;
    EXPECT_FALSE(RestoreClippedSamples(quiet.data(), static_cast<int>(quiet.size()), c.fs, restored));
    EXPECT_TRUE(restored.empty());
    ASSERT_TRUE(RestoreClippedSamples(cut.data(), static_cast<int>(cut.size()), c.fs, restored));
    ASSERT_EQ(restored.size(), cut.size());
    // Compared at the quiet recording's scale (1.4 / 0.35 = kRestoredScale).
    double cutError = 0, restoredError = 0, elsewhere = 0;
    int cutSamples = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
      const double voice = quiet[i];
      if (cut[i] == 32767 || cut[i] == -32768) {
        cutError += std::pow(cut[i] / double(kRestoredScale) - voice, 2);
        restoredError += std::pow(restored[i] - voice, 2);
        ++cutSamples;
      } else {
        elsewhere = std::max(elsewhere, std::fabs(restored[i] - cut[i] / double(kRestoredScale)));
      }
    }
    ASSERT_GT(cutSamples, 100);
    EXPECT_LT(std::sqrt(restoredError / cutError), c.snr > 100 ? 0.2 : 0.3);
    EXPECT_LE(elsewhere, 0.5) << "the samples not cut stay as they were";
  }
}

// Only runs of three samples or more at the recording's extreme, near full scale, count as cut: a
// quiet sine's flat peaks and a loud one's, two samples at its top, do not; a recording shorter
// than the model's window is left as it is.
TEST(RestoreClippedSamples, LeavesARecordingThatWasNotCut) {
  const int fs = 44100;
  std::vector<short> x(fs);
  const auto sine = [&](double amplitude, double hz) {
    for (int i = 0; i < fs; ++i)
      x[static_cast<std::size_t>(i)] = static_cast<short>(
          std::clamp(std::lround(amplitude * std::sin(2 * M_PI * hz * i / fs)), -32768L, 32767L));
  };
  sine(900, 100);
  std::vector<short> restored;
  EXPECT_FALSE(RestoreClippedSamples(x.data(), fs, fs, restored)) << "a quiet sine's peaks stay on one value";
  sine(32767, 100);
  EXPECT_FALSE(RestoreClippedSamples(x.data(), fs, fs, restored)) << "a sine at full scale, its peaks between samples";
  sine(40000, 300);
  EXPECT_TRUE(RestoreClippedSamples(x.data(), fs, fs, restored)) << "cut by 2 dB";
  EXPECT_FALSE(RestoreClippedSamples(x.data(), 800, fs, restored)) << "shorter than the model's window";
  EXPECT_FALSE(RestoreClippedSamples(nullptr, fs, fs, restored));
  EXPECT_FALSE(RestoreClippedSamples(x.data(), 0, fs, restored));
}

// Noise at eight times full scale, cut nearly everywhere: what the model cannot restore stays
// cut, and every value lies within the copy's range.
TEST(RestoreClippedSamples, RecordingCutNearlyEverywhereStaysInRange) {
  const int fs = 22050;
  std::vector<short> x(fs);
  std::uint32_t state = 17;
  for (short& v : x) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<short>(std::clamp((static_cast<int>(state >> 16) - 32768) * 8, -32768, 32767));
  }
  std::vector<short> restored;
  ASSERT_TRUE(RestoreClippedSamples(x.data(), fs, fs, restored));
  ASSERT_EQ(restored.size(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] != 32767 && x[i] != -32768) continue;
    EXPECT_GE(std::abs(restored[i]), 32767 / kRestoredScale) << i;
  }
}

}  // namespace
