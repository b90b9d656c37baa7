// AMDF period estimation: the lag choice, the frame analysis and its guards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DspAMDFunction.h"
#include "SyntheticVoice.h"
#include "Trace.h"

namespace {

struct Valley {
  int lag;
  std::int32_t depth;
};

// An AMDF over [minLag, maxLag) at level `level` with the given valleys (one-lag notches).
std::vector<std::int32_t> WithValleys(int minLag, int maxLag, std::int32_t level, const std::vector<Valley>& valleys) {
  std::vector<std::int32_t> a(static_cast<std::size_t>(maxLag - minLag), level);
  // A gentle slope keeps the flat level from being read as a row of valleys.
  for (int lag = minLag; lag < maxLag; ++lag) a[lag - minLag] = level + (lag - minLag);
  for (const Valley& v : valleys) a[v.lag - minLag] = v.depth;
  return a;
}

struct LagCase {
  const char* name;
  std::vector<Valley> valleys;
  int expected;
};

}  // namespace

TEST(AMDFunction, ChooseLagTable) {
  const int minLag = 20, maxLag = 441;
  const std::int32_t level = 100000;
  const std::vector<LagCase> cases = {
      {"deepest valley alone", {{200, 1000}}, 200},
      {"half of the deepest, below the threshold", {{200, 1000}, {100, 1500}}, 100},
      {"quarter wins over half (larger multiple)", {{200, 1000}, {100, 2000}, {50, 1500}, {150, 1500}}, 50},
      {"a half far shallower in proportion is a harmonic on a formant", {{200, 1000}, {100, 5000}}, 200},
      {"a third that the function does not repeat after is no period", {{300, 1000}, {100, 2000}, {200, 9000}}, 300},
      {"103 is not a divisor of 200 within 4 lags", {{200, 1000}, {103, 2000}}, 200},
      {"a divisor above the threshold is dropped", {{200, 1000}, {100, 90000}}, 200},
      {"a divisor far shallower than the deepest is a harmonic, not the period", {{200, 1000}, {100, 30000}}, 200},
      {"equal depths rank the smaller lag first", {{150, 1000}, {300, 1000}}, 150},
      {"98 is within 2 x 2 of 200 / 2", {{200, 1000}, {98, 1500}}, 98},
      {"no valley", {}, 0},
  };
  for (const LagCase& c : cases) {
    auto a = WithValleys(minLag, maxLag, level, c.valleys);
    if (c.valleys.empty()) {
      for (int lag = minLag; lag < maxLag; ++lag) a[lag - minLag] = level - lag;  // falling: no valley inside
    }
    std::int32_t amax = 0;
    for (std::int32_t v : a) amax = std::max(amax, v);
    std::int32_t candidates[kAmdfCandidates];
    EXPECT_EQ(ChooseAmdfLag(a.data(), minLag, maxLag, amax, candidates), c.expected) << c.name;
  }
}

// Only the 15 deepest valleys are ranked: a 16th, shallower one never enters the list.
TEST(AMDFunction, KeepsFifteenCandidates) {
  std::vector<Valley> valleys;
  for (int i = 0; i < 15; ++i) valleys.push_back({300 + 5 * i, 1000 + i});
  valleys.push_back({150, 1100});  // would divide 300, but is the 16th
  auto a = WithValleys(20, 441, 100000, valleys);
  std::int32_t candidates[kAmdfCandidates];
  EXPECT_EQ(ChooseAmdfLag(a.data(), 20, 441, 100420, candidates), 300);
}

TEST(AMDFunction, ValueSumsAbsoluteDifferencesOverTheGrain) {
  const short x[] = {0, 10, -10, 30, 32767, -32768, 5, 5};
  EXPECT_EQ(AmdfValue(x, 0, 1, 4, 1), 10 + 20 + 40 + 32737);
  EXPECT_EQ(AmdfValue(x, 0, 1, 4, 2), 10 + 40);
  EXPECT_EQ(AmdfValue(x, 4, 1, 1, 1), 65535);
  // Full-scale differences over a long window (the vectorised runs of 16).
  std::vector<short> alternate(5000);
  for (std::size_t i = 0; i < alternate.size(); ++i) alternate[i] = i % 2 ? -32768 : 32767;
  EXPECT_EQ(AmdfValue(alternate.data(), 0, 1, 4099, 1), 65535 * 4099);
  EXPECT_EQ(AmdfValue(alternate.data(), 1, 2, 4099, 1), 0);
  // Differences of every size and sign, over more than one block of partial sums and with a tail
  // shorter than a run: the plain sum's value.
  std::vector<short> noise(70100);
  std::uint32_t seed = 12345;
  for (short& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<short>(seed >> 16);
  }
  std::int64_t direct = 0;
  for (int k = 0; k < 70001; ++k) direct += std::abs(noise[k] - noise[k + 7]);
  ASSERT_LT(direct, INT32_MAX);
  EXPECT_EQ(AmdfValue(noise.data(), 0, 7, 70001, 1), direct);
  // Every length of tail after the runs of 16.
  for (int window = 16; window <= 48; ++window) {
    std::int64_t part = 0;
    for (int k = 0; k < window; ++k) part += std::abs(noise[k + 3] - noise[k + 3 + 5]);
    EXPECT_EQ(AmdfValue(noise.data(), 3, 5, window, 1), part) << window;
  }
}

// The sums over the segments of a stretch: each what AmdfValue gives over it, for segments of
// every length up to past two runs of 16 (every tail), shorter than a run, and past the longest
// the wide sum takes, at full-scale differences and on noise.
TEST(AMDFunction, SegmentSumsAreEachSegmentsValue) {
  std::vector<short> noise(40000), alternate(40000);
  std::uint32_t seed = 777;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    noise[i] = static_cast<short>(seed >> 16);
    alternate[i] = i % 2 ? -32768 : 32767;
  }
  std::vector<int> bounds{5};
  for (int length = 1; length <= 50; ++length) bounds.push_back(bounds.back() + length);
  for (const int length : {441, 1323, 16384, 16385}) bounds.push_back(bounds.back() + length);
  for (const std::vector<short>* x : {&noise, &alternate}) {
    for (const int lag : {1, 2, 17, 300}) {
      std::vector<std::int64_t> sums(bounds.size(), -1);
      AmdfSegmentSums(x->data(), bounds.data(), static_cast<int>(bounds.size()), lag, sums.data());
      for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        EXPECT_EQ(sums[k], AmdfValue(x->data(), bounds[k], lag, bounds[k + 1] - bounds[k], 1))
            << "lag " << lag << " segment " << k << " of " << bounds[k + 1] - bounds[k];
    }
  }
}

namespace {

struct AmdfRun {
  std::vector<PitchPeriod> results;
  int frames = 0;
};

AmdfRun RunAmdf(const std::vector<short>& x, int rate, const std::vector<short>& voicing, short grain,
                float f0Min = 50, float f0Max = 500) {
  PitchParams params;
  params.f0Min = f0Min;
  params.f0Max = f0Max;
  FrameGrid grid{30.0f, 10.0f, 0};
  const int window = AmdfWindowSamples(grid.windowLength, rate);
  const int maxLag = static_cast<int>(rate / f0Min);
  int frames = static_cast<int>(voicing.size()) - 2;
  while (frames > 0 && AmdfFrameStart(frames, grid.frameStep, rate) + window + maxLag > static_cast<int>(x.size())) --frames;
  grid.frameCount = frames;
  AmdfRun run;
  run.results.resize(static_cast<std::size_t>(frames) + 5);
  cAMDFunction amdf(x.data(), rate, &params, &grid, run.results.data(), voicing.data());
  EXPECT_EQ(amdf.IsNotValid(), 0);
  amdf.SetGrainSize(grain);
  run.frames = amdf.Compute();
  run.results.resize(static_cast<std::size_t>(run.frames));
  return run;
}

}  // namespace

// Frames of a voice at 22050 Hz: the F0 of each analysed frame, none where the frame or the
// next one is unvoiced; the shared-segment sums give what a frame-by-frame sum gives.
TEST(AMDFunction, FramesOfAVoice) {
  torvi::test::VoiceSettings s;
  s.sampleRate = 22050;
  s.f0Hz = s.f0EndHz = 147;
  s.silenceBeforeMs = 0;
  s.silenceAfterMs = 0;
  s.voicedMs = 600;
  const auto v = torvi::test::MakeSyntheticVoice(s);
  std::vector<short> voicing(62, 1);
  voicing[20] = -1;  // frames 19 and 20 are not analysed
  const AmdfRun run = RunAmdf(v.speech, 22050, voicing, 1);
  ASSERT_GT(run.frames, 40);
  for (int i = 0; i < run.frames; ++i) {
    const PitchPeriod& r = run.results[i];
    EXPECT_FLOAT_EQ(r.start, i * 10.0f);
    EXPECT_FLOAT_EQ(r.end, i * 10.0f + 30.0f);
    if (i == 19 || i == 20) {
      EXPECT_EQ(r.f0, 0) << i;
    } else if (r.start > 10) {
      EXPECT_NEAR(r.f0, 147, 1.47) << i;
    }
  }
  // Every second sample: the same periods.
  const AmdfRun coarse = RunAmdf(v.speech, 22050, voicing, 2);
  ASSERT_EQ(coarse.frames, run.frames);
  for (int i = 2; i < run.frames; ++i) {
    if (i != 19 && i != 20) {
      EXPECT_NEAR(coarse.results[i].f0, run.results[i].f0, 1.5) << i;
    }
  }
}

// At 22050 Hz with limits 50 and 500 Hz the lags run 44 ... 441; a period of exactly 441
// samples (50 Hz) is never chosen, since valleys lie in 45 ... 439.
TEST(AMDFunction, BoundaryLagsAreNeverChosen) {
  std::vector<short> x(22050);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<short>(i % 441 < 20 ? 12000 : -600);
  std::vector<short> voicing(100, 1);
  const AmdfRun run = RunAmdf(x, 22050, voicing, 1);
  for (const PitchPeriod& r : run.results) {
    EXPECT_NE(r.f0, 22050.0f / 441);
    EXPECT_NE(r.f0, 22050.0f / 44);
  }
}

TEST(AMDFunction, RefusesBadArguments) {
  std::vector<short> x(1000, 0), voicing(10, 1);
  PitchParams params;
  FrameGrid grid{30, 10, 1};
  PitchPeriod results[6];
  EXPECT_EQ(cAMDFunction(nullptr, 8000, &params, &grid, results, voicing.data()).IsNotValid(), 1);
  EXPECT_EQ(cAMDFunction(x.data(), 0, &params, &grid, results, voicing.data()).IsNotValid(), 1);
  EXPECT_EQ(cAMDFunction(x.data(), 8000, nullptr, &grid, results, voicing.data()).IsNotValid(), 1);
  EXPECT_EQ(cAMDFunction(x.data(), 8000, &params, &grid, results, nullptr).IsNotValid(), 1);

  cAMDFunction amdf(x.data(), 8000, &params, &grid, results, voicing.data());
  torvi::TraceCapture trace;
  amdf.SetGrainSize(0);
  amdf.SetGrainSize(129);
  EXPECT_EQ(trace.Texts().size(), 2u);
  EXPECT_TRUE(trace.Contains("SetGrainSize: bad parameter"));
  amdf.SetGrainSize(128);
  EXPECT_EQ(trace.Texts().size(), 2u);
}
