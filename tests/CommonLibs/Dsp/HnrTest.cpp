#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DspHnr.h"
#include "DspSigfft.h"
#include "PulseTrainVoice.h"
#include "PulseVoices.h"
#include "SyntheticVoice.h"

namespace {

constexpr int kVoiceRate = 22050;
constexpr int kSpan = 4095;  // the harmonic page's span: N = 4096, B = 2049

// The harmonic page's call on a span of 16-bit samples.
HnrResult HnrOf(const short* x, int rate = kVoiceRate) {
  cSigFFTcompute fft(kSpan);
  const float* X = fft.ComputeSpectrum(x, 1);
  HnrResult r;
  ComputeHnr(rate / 2.0f, 50, 500, X, fft.GetSpectrumSize(), 2.0f * fft.GetSize() / kSpan, &r);
  return r;
}

// Ten harmonics of f0 falling at 6 dB per octave, plus Gaussian noise of the given deviation.
std::vector<short> HarmonicTone(double f0, double noiseDeviation, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, noiseDeviation);
  std::vector<short> x(kSpan);
  for (int i = 0; i < kSpan; ++i) {
    double v = 0;
    for (int h = 1; h <= 10 && h * f0 < kVoiceRate / 2.0; ++h) v += 6000 * std::sin(2 * std::numbers::pi * h * f0 * i / kVoiceRate) / h;
    x[i] = static_cast<short>(std::lround(v + (noiseDeviation > 0 ? noise(random) : 0.0)));
  }
  return x;
}

// A magnitude spectrum of 2049 bins: a floor of 1 with a peak of 100 / h on every multiple h of
// the F0 bin.
std::vector<float> CombSpectrum(int f0Bin) {
  std::vector<float> X(2049, 1.0f);
  for (int h = 1; h * f0Bin < 2049; ++h) X[h * f0Bin] = 100.0f / h;
  return X;
}

TEST(Hnr, HarmonicPageGeometryAtTwentyTwoKilohertz) {
  cSigFFTcompute fft(kSpan);
  ASSERT_EQ(fft.GetSize(), 4096);
  ASSERT_EQ(fft.GetSpectrumSize(), 2049);
  // F0 is searched strictly inside bins 9 and 92 (B / nyquist = 2049 / 11025 bins per Hz), on
  // windowed tones of ten harmonics: just inside either end is read, just outside is not (a tone
  // above the band is not read at half its F0 either).
  struct Case { double bin; bool found; };
  for (const Case c : {Case{8.7, false}, Case{9.3, true}, Case{37, true}, Case{91.7, true}, Case{92.3, false},
                       Case{120, false}}) {
    const double hz = c.bin * 11025.0 / 2049;
    const auto x = HarmonicTone(hz, 0, 1);
    const HnrResult r = HnrOf(x.data());
    if (c.found) {
      EXPECT_NEAR(r.f0, hz, 0.001 * hz) << c.bin;
      EXPECT_GT(r.sr, 99) << c.bin;
    } else {
      EXPECT_EQ(r.f0, -1.0f) << c.bin;
      EXPECT_EQ(r.sr, 0.0f) << c.bin;
      EXPECT_EQ(r.hnr, 0.0f) << c.bin;
    }
  }
  HnrResult r;
  r.sr = 5;
  ComputeHnr(0, 50, 500, CombSpectrum(37).data(), 2049, 2, &r);
  EXPECT_EQ(r.sr, 0.0f);
  EXPECT_EQ(r.f0, 0.0f);
}

TEST(Hnr, HarmonicToneHasItsF0AndNearlyAllItsEnergyInHarmonics) {
  const auto x = HarmonicTone(200, 0, 1);
  const HnrResult r = HnrOf(x.data());
  // Bins are 5.38 Hz apart (bin 37 is 198.8 Hz): F0 reads the tone from its harmonics' peaks.
  EXPECT_NEAR(r.f0, 200, 0.3);
  EXPECT_GT(r.sr, 99);
  EXPECT_GT(r.hnr, 1000);
  EXPECT_LT(r.nne, -30);
  EXPECT_GT(r.srHf, 99);
}

TEST(Hnr, FollowsTheHarmonicToNoiseRatioOfAGeneratedVoice) {
  // The noise inside the harmonic lobes (5 bins in every F0 spacing) counts as harmonic, so the
  // measure reads up to about 1.5 dB high at 10 dB; a lobe narrower than the window's main lobe
  // would read many dB low at 30 dB.
  struct Speaker { torvi::test::VoiceSettings settings; double f0; };
  for (const Speaker& speaker : {Speaker{torvi::test::MaleVoice(torvi::test::Vowel::A), 130},
                                 Speaker{torvi::test::FemaleVoice(torvi::test::Vowel::I), 220}}) {
    double previous = INFINITY;
    for (double hnrDb : {30.0, 20.0, 10.0}) {
      torvi::test::VoiceSettings s = speaker.settings;
      s.sampleRate = kVoiceRate;
      s.f0Hz = speaker.f0;
      s.hnrDb = hnrDb;
      s.seed = 17;
      const auto v = torvi::test::MakeSyntheticVoice(s);
      const size_t start = static_cast<size_t>(v.phonationStartMs * kVoiceRate / 1000) + 2000;
      const HnrResult r = HnrOf(v.speech.data() + start);
      EXPECT_NEAR(r.f0, speaker.f0, 6) << hnrDb;
      ASSERT_GT(r.hnr, 0) << hnrDb;
      EXPECT_LT(r.hnr, previous) << hnrDb;
      previous = r.hnr;
      EXPECT_NEAR(10 * std::log10(r.hnr), v.HnrDb(), 2.0) << speaker.f0 << " Hz, designed " << hnrDb;
    }
  }
}

TEST(Hnr, NoiseAloneNeverLooksLikeAVoice) {
  // Noise does not repeat at any period as a voice does: no F0 is read, or, should a chance peak
  // pass, lobes of 5 bins every 10 or so hold about 60 % of its energy where a voice even at
  // 10 dB holds over 90 %.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 3000.0);
    std::vector<short> x(kSpan);
    for (short& v : x) v = static_cast<short>(std::lround(gauss(random)));
    const HnrResult r = HnrOf(x.data());
    if (r.f0 == -1.0f) continue;
    EXPECT_LT(r.sr, 70) << seed << " f0 " << r.f0;
    EXPECT_LT(r.hnr, 2.5) << seed;
    EXPECT_GT(r.nne, -5.5) << seed;
  }
}

TEST(Hnr, FindF0BinPrefersTheLowerOfEqualSumsAndSkipsNonPeaks) {
  // Two peaks of equal harmonic sums (their multiples are empty): the lower wins.
  std::vector<float> X(30, 0.0f);
  X[9] = 5;
  X[13] = 5;
  EXPECT_EQ(FindF0Bin(X.data(), 30, 8, 16), 9);
  // The best sum sits on a slope (bin 12, below its neighbour 13): the next candidate is taken.
  std::vector<float> Y(40, 0.0f);
  Y[12] = 50;
  Y[13] = 60;
  Y[24] = 50;
  Y[36] = 50;
  EXPECT_EQ(FindF0Bin(Y.data(), 40, 10, 14), 13);
  // A flat spectrum has no peak at all; an empty band finds nothing.
  std::vector<float> flat(40, 1.0f);
  EXPECT_EQ(FindF0Bin(flat.data(), 40, 2, 30), -1);
  EXPECT_EQ(FindF0Bin(Y.data(), 40, 14, 14), -1);
  EXPECT_EQ(FindF0Bin(nullptr, 40, 2, 30), -1);
}

TEST(Hnr, OverlappingHarmonicLobesCountEachBinOnce) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  std::vector<float> X(513);
  for (float& v : X) v = value(random);
  const double whole = SpectrumEnergy(X.data(), 513, 1, 513);
  for (int f0Bin = 1; f0Bin <= 12; ++f0Bin) {
    for (float halfWidth : {0.0f, 1.5f, 2.0f, 3.7f, 8.0f}) {
      for (HarmonicEdge edge : {HarmonicEdge::kRounded, HarmonicEdge::kFractional}) {
        EXPECT_LE(HarmonicEnergy(X.data(), 513, 1, 513, f0Bin, halfWidth, edge), whole * (1 + 1e-12))
            << f0Bin << " " << halfWidth;
      }
    }
  }
  // A low F0 allowed into the search: the harmonic share stays a share.
  const auto comb = CombSpectrum(3);
  HnrResult r;
  ComputeHnr(11025, 10, 500, comb.data(), 2049, 2, &r);
  ASSERT_GT(r.f0, 0);
  EXPECT_LE(r.sr, 100.0f);
  EXPECT_GE(r.nne, -1000.0f);
}

TEST(Hnr, HarmonicEnergyEdgeRules) {
  // One harmonic at bin 10 with neighbours 1 .. 4 bins away of magnitudes 4, 3, 2, 1.
  std::vector<float> X(64, 0.0f);
  X[10] = 5;
  for (int d = 1; d <= 4; ++d) X[10 - d] = X[10 + d] = static_cast<float>(5 - d);
  // Rounded: 1.6 -> 2 bins each side. Fractional: 1 bin each side, then 0.6 of bins 8 and 12.
  EXPECT_DOUBLE_EQ(HarmonicEnergy(X.data(), 64, 1, 11, 10, 1.6f, HarmonicEdge::kRounded), 25 + 2 * 16 + 2 * 9);
  const double f = double(1.6f) - 1;
  EXPECT_NEAR(HarmonicEnergy(X.data(), 64, 1, 11, 10, 1.6f, HarmonicEdge::kFractional),
              25 + 2 * 16 + 2 * f * f * 9, 1e-9);
  // Harmonics start at the first multiple not below `from` (here 30, in silence), and stop before
  // `to`.
  EXPECT_EQ(HarmonicEnergy(X.data(), 64, 21, 64, 10, 1.6f), 0.0);
  EXPECT_EQ(HarmonicEnergy(X.data(), 64, 1, 10, 10, 1.6f), 0.0);
  EXPECT_EQ(SpectrumEnergy(X.data(), 64, -5, 1000), 25 + 2 * (16 + 9 + 4 + 1));
}

TEST(Hnr, ZoneSpectrumLevels) {
  struct Case { double v, fft, lpc; };
  for (const Case c : {Case{1, 0, -20}, Case{10, 20, 0}, Case{100, 40, 20}, Case{0.1, -20, -20}, Case{0.05, -20, -20},
                       Case{1e-9, -20, -20}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
    EXPECT_NEAR(SpectrumLevelDb(c.v), c.fft, 1e-9) << c.v;
    EXPECT_NEAR(LpcEnvelopeLevelDb(c.v), c.lpc, 1e-9) << c.v;
  }
}

// The voices of a kind whose harmonic page F0 is off by more than 1 %, at each noise level.
struct Misses {
  int clean = 0, at20 = 0, at10 = 0, voices = 0;
  int& At(double hnrDb) { return hnrDb >= 200 ? clean : hnrDb >= 20 ? at20 : at10; }
};

void Count(Misses& misses, double truth, double hnrDb, const HnrResult& r, const std::string& what) {
  ++misses.voices;
  if (std::fabs(r.f0 - truth) <= 0.01 * truth) return;
  ++misses.At(hnrDb);
  ADD_FAILURE() << what << " at " << hnrDb << " dB reads " << r.f0 << " Hz";
}

TEST(Hnr, HarmonicPageF0WhereAHarmonicSitsOnAFormant) {
  // Three kinds of voice: glottal pulses through a vowel's formants, harmonics of set amplitudes
  // (the fundamental weak, a higher harmonic strongest), and impulses through resonators of
  // other formant sets; F0 everywhere a low harmonic meets a first formant.
  Misses glottal, tones, pulses;
  const double levels[] = {200.0, 20.0, 10.0};
  for (int rate : {22050, 44100}) {
   for (torvi::test::GlottalPulse pulse : {torvi::test::GlottalPulse::Rosenberg, torvi::test::GlottalPulse::Polynomial}) {
    for (torvi::test::Vowel vowel : {torvi::test::Vowel::A, torvi::test::Vowel::E, torvi::test::Vowel::I,
                                     torvi::test::Vowel::O, torvi::test::Vowel::U, torvi::test::Vowel::Neutral}) {
      for (double f0 : {90.0, 110.0, 130.0, 155.0, 160.0, 166.0, 180.0, 185.0, 220.0, 235.0, 240.0, 300.0, 400.0}) {
        for (double hnrDb : levels) {
          torvi::test::VoiceSettings s = f0 < 150 ? torvi::test::MaleVoice(vowel) : torvi::test::FemaleVoice(vowel);
          s.sampleRate = rate;
          s.f0Hz = f0;
          s.hnrDb = hnrDb;
          s.silenceBeforeMs = s.silenceAfterMs = 20;
          s.voicedMs = 300;
          s.seed = static_cast<std::uint32_t>(f0) + 7;
          // The second pulse shape with the perturbations and breath noise of a real voice.
          s.pulse = pulse;
          if (pulse == torvi::test::GlottalPulse::Polynomial) {
            s.jitterPercent = 0.5;
            s.shimmerPercent = 3;
            s.noiseColour = torvi::test::NoiseColour::Breath;
          }
          const auto v = torvi::test::MakeSyntheticVoice(s);
          const size_t start = static_cast<size_t>((v.phonationStartMs + 60) * rate / 1000);
          ASSERT_LE(start + kSpan, v.speech.size());
          // The truth is the span's own cycle rate: jitter moves it off the nominal F0.
          const double truth = v.MeanF0(start * 1000.0 / rate, (start + kSpan) * 1000.0 / rate);
          Count(glottal, truth, hnrDb, HnrOf(v.speech.data() + start, rate),
                "glottal vowel " + std::to_string(static_cast<int>(vowel)) + " " + std::to_string(f0) + " Hz at " +
                    std::to_string(rate) + " pulse " + std::to_string(static_cast<int>(pulse)));
        }
      }
    }
   }
  }
  const std::vector<std::vector<double>> shapes = {
      {1, 3, 0.5, 0.2}, {0.2, 0.3, 0.5, 0.6, 2, 0.5, 0.2}, {0.3, 1, 0.1, 0.4}, {0.1, 0.4, 1.5, 0.4, 0.1}, {1, 0.5, 0.3, 0.2}};
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    for (double f0 : {90.0, 120.0, 180.0, 240.0, 300.0, 450.0}) {
      for (double hnrDb : levels) {
        const auto x = torvi::test::HarmonicToneOf(f0, shapes[k], kVoiceRate, kSpan, hnrDb, static_cast<unsigned>(k) + 3);
        Count(tones, f0, hnrDb, HnrOf(x.data()), "tone " + std::to_string(k) + " " + std::to_string(f0) + " Hz");
      }
    }
  }
  const std::vector<std::vector<torvi::test::ResonatorFormant>> sets = {
      {{320, 60}, {800, 80}, {2300, 150}, {3300, 200}}, {{480, 70}, {880, 90}, {2500, 150}},
      {{700, 100}, {1200, 120}, {2600, 160}}, {{280, 50}, {2250, 120}, {2900, 160}}, {{480, 80}, {1450, 100}, {2450, 150}}};
  for (std::size_t k = 0; k < sets.size(); ++k) {
    for (double f0 : {85.0, 100.0, 120.0, 150.0, 160.0, 175.0, 200.0, 230.0, 240.0, 260.0, 320.0, 420.0}) {
      for (double hnrDb : levels) {
        const auto x = torvi::test::ResonatedPulses(f0, sets[k], kVoiceRate, kSpan, hnrDb, static_cast<unsigned>(f0));
        Count(pulses, f0, hnrDb, HnrOf(x.data()), "pulses " + std::to_string(k) + " " + std::to_string(f0) + " Hz");
      }
    }
  }
  // Pressed women's vowels whose narrow first formant sits on the second harmonic: they repeat at
  // half their period nearly as well as at the period, and the page read no F0 ("[no result]").
  Misses pressed;
  for (double f0 : {285.0, 300.0, 315.0, 330.0}) {
    for (double hnrDb : {200.0, 30.0}) {
      torvi::test::PulseTrainSettings s =
          torvi::test::PressedOnSecondHarmonic(f0, torvi::test::Vowel::E, 50, 44100, static_cast<std::uint32_t>(f0));
      s.snrDb = hnrDb;
      const auto v = torvi::test::MakePulseTrainVoice(s);
      const std::size_t start = v.speech.size() / 2;
      const double truth = v.MeanF0(start * 1000.0 / 44100, (start + kSpan) * 1000.0 / 44100);
      Count(pressed, truth, hnrDb, HnrOf(v.speech.data() + start, 44100), "pressed /e/ " + std::to_string(f0) + " Hz");
    }
  }
  for (const auto& [name, m] : {std::pair{"glottal", glottal}, std::pair{"tones", tones}, std::pair{"pulses", pulses},
                                std::pair{"pressed", pressed}})
    std::printf("%s: %d voices, off by more than 1 %%: %d clean, %d at 20 dB, %d at 10 dB\n", name, m.voices, m.clean,
                m.at20, m.at10);
}

}  // namespace
