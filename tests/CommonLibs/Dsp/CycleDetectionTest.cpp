// Cycle marking: the mark decoding, the crossing fractions, the three methods at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "DspCycleDetection.h"
#include "Trace.h"

namespace {

struct Expected {
  float start, end, f0;
};

struct DecodeCase {
  const char* name;
  std::vector<std::pair<int, short>> marks;  // sample, mark
  std::vector<Expected> records;
};

}  // namespace

// 1000 Hz: one sample per ms, limits 50 to 500 Hz, 100 samples.
TEST(CycleDetection, DecodingTable) {
  const std::vector<DecodeCase> cases = {
      {"no mark: one unvoiced record", {}, {{0, 99, 0}}},
      {"run after a gap, ending inside the signal",
       {{10, 3}, {18, 1}, {26, 1}, {34, 1}},
       {{0, 10, 0}, {10, 18, 125}, {18, 26, 125}, {26, 34, 125}, {34, 99, 0}}},
      {"onset at the start, last cycle at the end of the signal",
       {{2, 2}, {10, 1}, {18, 4}},
       {{2, 10, 125}, {10, 18, 125}}},
      {"a 1.9 ms cycle (526 Hz) and a 25.1 ms one (40 Hz) are unvoiced; 50 Hz is not",
       {{10, 3}, {30, 1}, {31, 901}, {57, 1}},
       {{0, 10, 0}, {10, 30, 50}, {30, 31.9f, 0}, {31.9f, 57, 0}, {57, 99, 0}}},
      {"fractions place the boundary between samples",
       {{10, 3}, {17, 751}, {25, 251}},
       {{0, 10, 0}, {10, 17.75f, 1000 / 7.75f}, {17.75f, 25.25f, 1000 / 7.5f}, {25.25f, 99, 0}}},
      {"a gap inside a run", {{10, 3}, {18, 1}, {40, 3}, {48, 1}},
       {{0, 10, 0}, {10, 18, 125}, {18, 40, 0}, {40, 48, 125}, {48, 99, 0}}},
  };
  for (const DecodeCase& c : cases) {
    std::vector<short> marks(100, 0);
    for (const auto& [at, mark] : c.marks) marks[at] = mark;
    std::vector<PitchPeriod> records(2);
    const int count = DecodeCycleMarks(marks.data(), 100, 1000, 50, 500, records);
    ASSERT_EQ(count, static_cast<int>(c.records.size())) << c.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(records[i].start, c.records[i].start, 1e-3) << c.name << " record " << i;
      EXPECT_NEAR(records[i].end, c.records[i].end, 1e-3) << c.name << " record " << i;
      EXPECT_NEAR(records[i].f0, c.records[i].f0, 1e-2) << c.name << " record " << i;
    }
  }
}

// The records grow in steps of 256 far beyond the starting capacity.
TEST(CycleDetection, DecodingGrowsTheRecords) {
  std::vector<short> marks(10000, 0);
  for (int i = 10; i < 10000; i += 8) marks[i] = 1;
  std::vector<PitchPeriod> records(1);
  const int count = DecodeCycleMarks(marks.data(), 10000, 1000, 50, 500, records);
  EXPECT_EQ(count, 1250);
  EXPECT_GE(records.size(), 1251u);
  EXPECT_FLOAT_EQ(records[600].f0, 125);
}

namespace {

// A run of records given by their durations (ms; a negative one is an unvoiced record of that
// length) and the durations a regrouping must leave; a record above 500 Hz carries no F0.
struct RegroupCase {
  const char* name;
  std::vector<float> durations;
  std::vector<float> expected;
};

float F0OfDuration(float d) { return d > 0 && 1000 / d <= 500 ? 1000 / d : 0; }

void ExpectRegrouped(const RegroupCase& c, const std::function<int(std::vector<PitchPeriod>&, int)>& regroup) {
  std::vector<PitchPeriod> records(c.durations.size() + 3);
  float t = 0;
  for (std::size_t i = 0; i < c.durations.size(); ++i) {
    const float d = std::fabs(c.durations[i]);
    records[i].start = t;
    records[i].end = t + d;
    records[i].f0 = F0OfDuration(c.durations[i]);
    t += d;
  }
  const int count = regroup(records, static_cast<int>(c.durations.size()));
  ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.name;
  ASSERT_GE(records.size(), c.durations.size() + 3) << c.name;
  float at = 0;
  for (int i = 0; i < count; ++i) {
    const float d = std::fabs(c.expected[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(records[i].start, at, 1e-3) << c.name << " record " << i;
    EXPECT_NEAR(records[i].end, at + d, 1e-3) << c.name << " record " << i;
    const float f0 = F0OfDuration(c.expected[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(records[i].f0, f0, 1e-2) << c.name << " record " << i;
    at += d;
  }
}

}  // namespace

// Records of a run of 10 ms periods (100 Hz) with one record spanning several, as marking leaves
// them when a frame's F0 read an octave low; limits 50 to 500 Hz.
TEST(CycleDetection, SplitSkippedCyclesTable) {
  const std::vector<RegroupCase> cases = {
      {"a record of two periods in a run", {10, 10, 10, 10, 20, 10, 10, 10, 10},
       {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
      {"three periods, within 12 %", {10, 10, 10, 10.5f, 32, 9.5f, 10, 10},
       {10, 10, 10, 10.5f, 32 / 3.0f, 32 / 3.0f, 32 / 3.0f, 9.5f, 10, 10}},
      {"one and a half periods stay", {10, 10, 10, 10, 15, 10, 10, 10}, {10, 10, 10, 10, 15, 10, 10, 10}},
      {"2.3 periods stay", {10, 10, 10, 10, 23, 10, 10, 10}, {10, 10, 10, 10, 23, 10, 10, 10}},
      {"four periods stay", {10, 10, 10, 10, 40, 10, 10, 10}, {10, 10, 10, 10, 40, 10, 10, 10}},
      {"an unvoiced record is no cycle", {10, 10, 10, -20, 10, 10, 10}, {10, 10, 10, -20, 10, 10, 10}},
      {"too few voiced records around", {10, 20, 10, -50}, {10, 20, 10, -50}},
      {"halves above the highest F0 stay", {2.1f, 2.1f, 2.1f, 2.1f, 3.9f, 2.1f, 2.1f, 2.1f},
       {2.1f, 2.1f, 2.1f, 2.1f, 3.9f, 2.1f, 2.1f, 2.1f}},
      {"a half period alone stays", {10, 10, 10, 10, 5, 10, 10, 10}, {10, 10, 10, 10, 5, 10, 10, 10}},
      {"a stretch not making whole periods stays", {10, 10, 10, 10, 15, 10, 6.5f, 10, 10, 10},
       {10, 10, 10, 10, 15, 10, 6.5f, 10, 10, 10}},
  };
  for (const RegroupCase& c : cases) {
    ExpectRegrouped(c, [](std::vector<PitchPeriod>& records, int count) {
      return SplitSkippedCycles(records, count, 50, 500);
    });
  }
}

// Records of a run of 10 ms periods (100 Hz) with some cycles cut in parts, as marking leaves them
// when a frame's F0 read an octave high; limits 50 to 500 Hz.
TEST(CycleDetection, JoinSplitCyclesTable) {
  const std::vector<RegroupCase> cases = {
      {"two halves in a run", {10, 10, 10, 10, 4.5f, 5.5f, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10}},
      {"two cycles cut in halves", {10, 10, 10, 5, 5, 4.8f, 5.4f, 10, 10, 10},
       {10, 10, 10, 10, 10.2f, 10, 10, 10}},
      {"three thirds", {10, 10, 10, 10, 3.5f, 3, 3.5f, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10}},
      {"halves that make too short a cycle stay", {10, 10, 10, 10, 4, 4, 10, 10, 10},
       {10, 10, 10, 10, 4, 4, 10, 10, 10}},
      {"a short record beside a whole one stays", {10, 10, 10, 10, 3, 8, 10, 10, 10},
       {10, 10, 10, 10, 3, 8, 10, 10, 10}},
      {"an unvoiced record is no part", {10, 10, 10, 10, 5, -5, 10, 10, 10}, {10, 10, 10, 10, 5, -5, 10, 10, 10}},
      {"too few voiced records around", {5, 5, 10, -50}, {5, 5, 10, -50}},
      // As many halves as whole cycles around them: the halves are half the time.
      {"five cycles cut in halves",
       {10, 10, 10, 10, 10, 10, 10, 10, 4.8f, 5.2f, 5, 5, 5.2f, 4.8f, 5, 5, 4.6f, 5.4f, 10, 10, 10, 10, 10, 10, 10, 10},
       {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
      {"a whole below the lowest F0 stays", {11, 11, 11, 11, 5.5f, 5.5f, 11, 11, 11},
       {11, 11, 11, 11, 5.5f, 5.5f, 11, 11, 11}},
  };
  for (const RegroupCase& c : cases) {
    const float lowest = c.durations.front() == 11 ? 95 : 50;
    ExpectRegrouped(c, [lowest](std::vector<PitchPeriod>& records, int count) {
      return JoinSplitCycles(records, count, lowest, 500);
    });
  }
}

TEST(CycleDetection, CrossingFractionTable) {
  EXPECT_EQ(CrossingFraction(300, -100), 75);
  EXPECT_EQ(CrossingFraction(-100, 300), 25);
  EXPECT_EQ(CrossingFraction(0, 300), 0);
  EXPECT_EQ(CrossingFraction(300, 0), 100);
  EXPECT_EQ(CrossingFraction(300, 100), 0);
  EXPECT_EQ(CrossingFraction(-1, 1000), 0);  // 0.0999 rounds to 0
  EXPECT_EQ(CrossingFraction(1000, -1), 100);
}

namespace {

// Frame records of 10 ms at the given F0 (0 = unvoiced) with one spare.
std::vector<PitchPeriod> Frames(const std::vector<float>& f0) {
  std::vector<PitchPeriod> frames(f0.size() + 1);
  for (std::size_t i = 0; i < f0.size(); ++i) {
    frames[i].start = i * 10.0f;
    frames[i].end = frames[i].start + 30.0f;
    frames[i].f0 = f0[i];
  }
  frames.back().f0 = 77;  // the constructor makes the spare an unvoiced sentinel
  return frames;
}

// A pulse train at 8000 Hz: a sharp negative dip and a positive peak every `period` samples,
// from `from` to `to`.
std::vector<short> Pulses(int n, int from, int to, int period) {
  std::vector<short> x(static_cast<std::size_t>(n), 0);
  for (int k = from; k < to; ++k) {
    const int phase = (k - from) % period;
    x[k] = static_cast<short>(phase == 0 ? -20000 : phase == period / 4 ? 20000 : 2000 * std::sin(6.2832 * phase / period));
  }
  return x;
}

std::vector<PitchPeriod> Cycles(const std::vector<short>& x, std::vector<PitchPeriod>& frames, int method) {
  PitchParams params;
  FrameGrid grid{30.0f, 10.0f, static_cast<int>(frames.size()) - 1};
  cCycleDetection cycles(x.data(), 8000, static_cast<int>(x.size()), &params, &grid, frames.data(),
                         static_cast<int>(frames.size()) - 1);
  EXPECT_EQ(cycles.IsNotValid(), 0);
  EXPECT_EQ(frames.back().f0, 0);
  const int count = cycles.pitchDetectionByCycle(method);
  EXPECT_GT(count, 0);
  cycles.computeAmplitudes();
  return std::vector<PitchPeriod>(cycles.GetCycles(), cycles.GetCycles() + count);
}

}  // namespace

TEST(CycleDetection, NoVoicedFrameGivesOneUnvoicedRecord) {
  std::vector<short> x(4000, 0);
  auto frames = Frames(std::vector<float>(48, 0.0f));
  for (int method : {0, 1, 2}) {
    const auto records = Cycles(x, frames, method);
    ASSERT_EQ(records.size(), 1u) << method;
    EXPECT_EQ(records[0].start, 0);
    EXPECT_FLOAT_EQ(records[0].end, 3999 / 8.0f);
    EXPECT_EQ(records[0].f0, 0);
  }
}

// 8 ms cycles (64 samples at 8000 Hz) from 250 to 750 ms in a run of frames at 125 Hz, silence
// around: every cycle closed there gets 125 Hz, with its peak amplitude as a raw magnitude.
TEST(CycleDetection, EachMethodMarksEveryCycleOfARun) {
  const int n = 8000;
  const auto x = Pulses(n, 2000, 6000, 64);
  std::vector<float> f0(98, 0.0f);
  for (int i = 25; i < 75; ++i) f0[i] = 125;
  for (int method : {0, 1, 2}) {
    auto frames = Frames(f0);
    const auto records = Cycles(x, frames, method);
    int voiced = 0;
    for (const PitchPeriod& r : records) {
      // The walks may close one more cycle in the silence after the pulses.
      if (r.f0 == 0 || r.start < 250 || r.end > 750) continue;
      ++voiced;
      EXPECT_NEAR(r.end - r.start, 8.0f, 0.01f) << "method " << method << " at " << r.start;
      EXPECT_NEAR(r.f0, 125, 0.2) << "method " << method;
      EXPECT_EQ(r.amplitude, 20000) << "method " << method;
      EXPECT_GE(r.peakTime, r.start);
    }
    EXPECT_GE(voiced, 55) << "method " << method;
    EXPECT_EQ(records.front().f0, 0);
    EXPECT_EQ(records.front().start, 0);
    EXPECT_FLOAT_EQ(records.back().end, (n - 1) / 8.0f);
  }
}

// Runs touching both ends of the signal: the walks stop at the edges (no window outside the
// samples), the onset opens the first cycle and the last one closes at the end.
TEST(CycleDetection, RunsReachingBothEndsOfTheSignal) {
  const int n = 4000;
  const auto x = Pulses(n, 0, n, 64);
  std::vector<float> f0(49, 125.0f);
  for (int method : {0, 1, 2}) {
    auto frames = Frames(f0);
    const auto records = Cycles(x, frames, method);
    int voiced = 0;
    for (const PitchPeriod& r : records) {
      if (r.f0 > 0) {
        ++voiced;
        EXPECT_NEAR(r.end - r.start, 8.0f, 0.01f) << "method " << method;
      }
      EXPECT_GE(r.start, 0);
      EXPECT_LE(r.end, (n - 1) / 8.0f + 1e-3);
    }
    // Method 2 keeps 20 ms from both ends.
    EXPECT_GE(voiced, method == 2 ? 55 : 58) << "method " << method;
    if (method == 2) {
      EXPECT_GE(records[1].start, 20.0f);
    }
  }
}

TEST(CycleDetection, RefusesBadArguments) {
  std::vector<short> x(100, 0);
  PitchParams params;
  FrameGrid grid{30, 10, 1};
  PitchPeriod frames[2];
  EXPECT_EQ(cCycleDetection(nullptr, 8000, 100, &params, &grid, frames, 1).IsNotValid(), 1);
  EXPECT_EQ(cCycleDetection(x.data(), 0, 100, &params, &grid, frames, 1).IsNotValid(), 1);
  EXPECT_EQ(cCycleDetection(x.data(), 8000, 0, &params, &grid, frames, 1).IsNotValid(), 1);
  EXPECT_EQ(cCycleDetection(x.data(), 8000, 100, &params, &grid, frames, 0).IsNotValid(), 1);
  EXPECT_EQ(cCycleDetection(x.data(), 8000, 100, nullptr, &grid, frames, 1).IsNotValid(), 1);
  cCycleDetection invalid(x.data(), 8000, 100, &params, nullptr, frames, 1);
  EXPECT_EQ(invalid.pitchDetectionByCycle(0), -1);
}

// Method 2 takes its low-pass from the voiced frames around the run; a run on the last frame
// alone finds none there (the last frame is not counted) and stays unmarked.
TEST(CycleDetection, ZeroCrossingsWithoutVoicedFramesAround) {
  const auto x = Pulses(8000, 0, 8000, 64);
  std::vector<float> f0(98, 0.0f);
  f0[97] = 125;
  auto frames = Frames(f0);
  torvi::TraceCapture trace;
  const auto records = Cycles(x, frames, 2);
  EXPECT_TRUE(trace.Contains("quickFilterOnVoiced : bad segment"));
  EXPECT_EQ(records.size(), 1u);
}

TEST(CycleDetection, SampleBetweenFollowsASmoothSignalAndHoldsTheEnds) {
  std::vector<short> x(200);
  for (int k = 0; k < 200; ++k) x[k] = static_cast<short>(std::lround(10000 * std::sin(0.1 * k)));
  for (double t : {10.0, 10.25, 57.5, 123.9}) EXPECT_NEAR(SampleBetween(x.data(), 200, t), 10000 * std::sin(0.1 * t), 15) << t;
  EXPECT_EQ(SampleBetween(x.data(), 200, -5.0), x[0]);
  EXPECT_EQ(SampleBetween(x.data(), 200, 1e9), x[199]);
  EXPECT_EQ(SampleBetween(x.data(), 200, std::nan("")), 0);
  // A straight line stays straight between its inner samples.
  const float y[5] = {1, 2, 3, 4, 5};
  EXPECT_NEAR(SampleBetween(y, 5, 1.5), 2.5, 1e-6);
}

// Boundaries scattered by up to a third of a millisecond around a periodic voice (a period that
// is no whole number of samples) come back to one period apart, to a tenth of a sample;
// the records next to the run keep sharing its outer boundaries and the F0 follows the periods.
TEST(CycleDetection, AlignedBoundariesFollowTheWaveform) {
  const int fs = 16000, n = 16000;
  const double period = fs / 123.4;  // samples
  std::vector<short> x(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double phase = 2 * 3.14159265358979 * k / period;
    x[k] = static_cast<short>(std::lround(6000 * std::sin(phase) + 4000 * std::sin(3 * phase + 1) +
                                          2500 * std::sin(7 * phase + 2) + 1500 * std::sin(11 * phase)));
  }
  const double msPerSample = 1000.0 / fs;
  std::vector<PitchPeriod> records;
  records.push_back({0, 0, 0, 0, 0});
  const double scatter[5] = {0.3, -0.2, 0.1, -0.33, 0.25};  // ms
  const int cycles = 80;
  for (int c = 0; c <= cycles; ++c) {
    const float t = static_cast<float>((100 + c * period) * msPerSample + scatter[c % 5]);
    if (c > 0) records.back().end = t;
    if (c < cycles) records.push_back({t, 0, 123.4f, 0, 0});
    if (c == 0) records.front().end = t;
  }
  records.push_back({records.back().end, static_cast<float>((n - 1) * msPerSample), 0, 0, 0});
  AlignCycleBoundaries(x.data(), n, fs, 50, 500, records.data(), static_cast<int>(records.size()));
  const double truePeriodMs = period * msPerSample;
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].start, records[i - 1].end);
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    EXPECT_NEAR(records[i].end - records[i].start, truePeriodMs, 0.1 * msPerSample) << i;
    EXPECT_NEAR(records[i].f0, 1000 / (records[i].end - records[i].start), 0.01);
  }
  EXPECT_EQ(records.front().f0, 0);
  EXPECT_EQ(records.back().f0, 0);
}

// Boundaries that wander together, slowly, away from the cycles' events keep every period but
// leave the cycles out of line with one another. Marked on a periodic voice in noise (25 dB) with
// such a wander (0.15 ms, over some 70 cycles), the aligned boundaries lie within 0.02 ms of the
// waveform's own places, less their common offset (standard deviation), and the periods stay.
TEST(CycleDetection, BoundariesWanderingTogetherAreHeldToTheWaveform) {
  const int fs = 22050, n = 22050 * 2;
  const double period = fs / 131.7;
  std::vector<short> x(static_cast<std::size_t>(n));
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0, 8000 / std::sqrt(2.0) / std::pow(10.0, 25.0 / 20));
  for (int k = 0; k < n; ++k) {
    const double phase = 2 * 3.14159265358979 * k / period;
    x[k] = static_cast<short>(std::lround(6000 * std::sin(phase) + 4000 * std::sin(3 * phase + 1) +
                                          2500 * std::sin(7 * phase + 2) + 1500 * std::sin(11 * phase) +
                                          noise(random)));
  }
  const double msPerSample = 1000.0 / fs;
  const int cycles = 200;
  std::vector<double> truth;
  std::vector<PitchPeriod> records;
  records.push_back({0, 0, 0, 0, 0});
  for (int c = 0; c <= cycles; ++c) {
    truth.push_back((300 + c * period) * msPerSample);
    const float t = static_cast<float>(truth.back() + 0.15 * std::sin(2 * 3.14159265358979 * c / 70));
    if (c > 0) records.back().end = t;
    if (c < cycles) records.push_back({t, 0, 131.7f, 0, 0});
    if (c == 0) records.front().end = t;
  }
  records.push_back({records.back().end, static_cast<float>((n - 1) * msPerSample), 0, 0, 0});
  AlignCycleBoundaries(x.data(), n, fs, 50, 500, records.data(), static_cast<int>(records.size()));
  std::vector<double> errors;
  for (int c = 5; c < cycles - 5; ++c)
    errors.push_back(records[static_cast<std::size_t>(c) + 1].start - truth[static_cast<std::size_t>(c)]);
  double mean = 0;
  for (const double e : errors) mean += e / errors.size();
  double squares = 0;
  for (const double e : errors) squares += (e - mean) * (e - mean) / errors.size();
  EXPECT_LT(std::sqrt(squares), 0.02) << "ms";
  for (std::size_t i = 6; i + 6 < records.size(); ++i)
    EXPECT_NEAR(records[i].end - records[i].start, period * msPerSample, 0.02) << i;
}

namespace {

// A voice-like wave (the period no whole number of samples) with noise drawn from a seed, over
// [from, to) of n samples; silence elsewhere. The noise at a sample depends on the sample alone, so
// two signals sharing a stretch hold the same samples there.
std::vector<short> NoisyVoice(int n, int from, int to, double period, std::uint32_t seed) {
  std::vector<short> x(static_cast<std::size_t>(n), 0);
  for (int k = from; k < to; ++k) {
    std::mt19937 random(seed + static_cast<std::uint32_t>(k));
    std::normal_distribution<double> noise(0, 400);
    const double phase = 2 * 3.14159265358979 * (k - from) / period;
    x[k] = static_cast<short>(std::lround(7000 * std::sin(phase) + 4000 * std::sin(3 * phase + 1) +
                                          2000 * std::sin(5 * phase + 2) + noise(random)));
  }
  return x;
}

}  // namespace

// A residual made in working memory that earlier residuals left (longer ones, widened ones,
// unsmoothed ones) is, to the bit, the one made in fresh memory: nothing of theirs is read.
TEST(CycleDetection, ResidualsInReusedWorkingMemoryMatchFreshOnes) {
  const int fs = 16000, n = 16000;
  const auto x = NoisyVoice(n, 0, n, fs / 131.7, 3);
  struct Case {
    int from, to;
    double widenHz;
    bool smooth;
  };
  const Case cases[] = {{1, n, 200, true}, {4000, 9000, 0, true}, {100, 15000, 0, false}, {2000, 3000, 200, true},
                        {5000, 12000, 0, true}};
  ResidualScratch scratch;
  std::vector<float> reused;
  for (const Case& c : cases) {
    std::vector<float> fresh;
    std::vector<double> model, freshModel;
    ASSERT_TRUE(PredictionResidual(x.data(), n, fs, c.from, c.to, fresh, c.widenHz, &freshModel, 0, c.smooth));
    ASSERT_TRUE(PredictionResidual(x.data(), n, fs, c.from, c.to, reused, c.widenHz, &model, 0, c.smooth, &scratch));
    EXPECT_EQ(reused, fresh) << "[" << c.from << ", " << c.to << ") widened " << c.widenHz;
    EXPECT_EQ(model, freshModel);
  }
}

// The marking, the refinement and the levels of one voiced run keep what they need from one run to
// the next: a run after a longer one (of another voice) gets, to the bit, the cycles and levels it
// gets alone in the signal.
TEST(CycleDetection, ARunAfterAnotherGetsTheCyclesItGetsAlone) {
  const int n = 12000;  // 1.5 s at 8000 Hz
  const auto first = NoisyVoice(n, 1600, 6400, 8000 / 118.3, 11);
  const auto second = NoisyVoice(n, 8800, 10400, 8000 / 161.9, 11);
  std::vector<short> both(first);
  for (int k = 8800; k < 10400; ++k) both[k] = second[k];
  std::vector<float> f0Both(148, 0.0f), f0Second(148, 0.0f);
  for (int i = 20; i < 78; ++i) f0Both[i] = 118.3f;
  for (int i = 110; i < 128; ++i) f0Both[i] = f0Second[i] = 161.9f;
  for (int method : {0, 1, 2}) {
    auto framesBoth = Frames(f0Both), framesSecond = Frames(f0Second);
    std::vector<PitchPeriod> after, alone;
    for (const PitchPeriod& r : Cycles(both, framesBoth, method))
      if (r.f0 > 0 && r.start >= 1000) after.push_back(r);
    for (const PitchPeriod& r : Cycles(second, framesSecond, method))
      if (r.f0 > 0) alone.push_back(r);
    ASSERT_GE(alone.size(), 20u) << "method " << method;
    ASSERT_EQ(after.size(), alone.size()) << "method " << method;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(after[i].start, alone[i].start) << "method " << method << " cycle " << i;
      EXPECT_EQ(after[i].end, alone[i].end) << "method " << method << " cycle " << i;
      EXPECT_EQ(after[i].amplitude, alone[i].amplitude) << "method " << method << " cycle " << i;
      EXPECT_EQ(after[i].peakTime, alone[i].peakTime) << "method " << method << " cycle " << i;
    }
  }
}
