/*
 * Runs cMomel on synthetic F0 contours whose turning points and levels are known, and checks the
 * pitch targets it returns. The input has one value in Hz per 10 ms frame, with 0 for unvoiced,
 * and the targets come back in ms and Hz. Most tests go through Targets, which builds an object,
 * runs it and copies the result. The ceiling and the reduction of candidates to targets are also
 * called directly, with times counted in frames. The last tests feed long, corrupt or extreme
 * input and mainly ask for finite values in increasing time.
 */
#include "DspMomel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "F0Contours.h"
#include "Trace.h"

namespace {

using torvi::test::F0ContourSettings;
using torvi::test::MakeF0Contour;

constexpr float kStepMs = 10;
constexpr float kWindowMs = 300;  // 30 frames, as the prosody program asks
constexpr float kReducedMs = 200;

// The points are copied because GetTargets gives a raw pointer and momel is destroyed on return. A
// null pointer stands for no targets and becomes an empty vector.
std::vector<MomelPoint> Targets(const std::vector<float>& f0, float windowMs = kWindowMs) {
  cMomel momel(static_cast<int>(f0.size()), f0.data(), windowMs, kReducedMs, kStepMs);
  // The ASSERT macros need a function that returns void, so a failure here is recorded and the
  // helper carries on.
  EXPECT_FALSE(momel.IsNotValid());
  EXPECT_EQ(momel.Run(), 0);
  const MomelPoint* t = momel.GetTargets();
  return t ? std::vector<MomelPoint>(t, t + momel.GetTargetCount()) : std::vector<MomelPoint>{};
}

// Targets in strictly increasing time, every value finite.
void ExpectOrderedAndFinite(const std::vector<MomelPoint>& targets) {
  for (size_t k = 0; k < targets.size(); ++k) {
    ASSERT_TRUE(std::isfinite(targets[k].x) && std::isfinite(targets[k].y)) << "target " << k;
    if (k > 0) {
      // Strictly greater: two targets at the same time fail as well. A failed assertion leaves
      // this helper, not the test that called it.
      ASSERT_GT(targets[k].x, targets[k - 1].x) << "target " << k;
    }
  }
}

// Signed distance with 12 semitones to the octave: 200 against 100 Hz gives 12, and the reverse
// -12.
double Semitones(double a, double b) { return 12 * std::log2(a / b); }

// ---------------------------------------------------------------------------------------------
// Edges

struct EdgeCase {
  std::string name;
  std::vector<float> f0;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> EveryNthVoiced(int frames, int every) {
  std::vector<float> f0(static_cast<size_t>(frames), 0.0f);
  // Voiced frames at 0, 16 and 32 span 33 frames, so with a spacing of 16 a 31-frame window can
  // hold two of them at most.
  for (int i = 0; i < frames; i += every) f0[static_cast<size_t>(i)] = 150;
  return f0;
}

class MomelEdges : public ::testing::TestWithParam<EdgeCase> {};

// Targets also expects Run to return 0, so finding no target counts as a normal result and not as
// an error.
TEST_P(MomelEdges, GiveNoTarget) { EXPECT_TRUE(Targets(GetParam().f0).empty()); }

// Test names may hold only letters, digits and underscores, so the cases are named by index and
// their descriptions reach the output through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Table, MomelEdges,
    ::testing::Values(EdgeCase{"all zero", std::vector<float>(300, 0.0f)},
                      // 31-frame windows never hold three voiced frames 16 apart.
                      EdgeCase{"two voiced frames per window at most", EveryNthVoiced(400, 16)},
                      EdgeCase{"voicing below 50 Hz", std::vector<float>(300, 45.0f)},
                      EdgeCase{"one frame", {150.0f}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Momel, BadSettingsAreRefusedWithTheirTraces) {
  const std::vector<float> f0(50, 120.0f);
  {
    torvi::TraceCapture trace;
    // One setting is wrong in each row: no frames, a zero window, a negative reduction window and
    // a step that is not a number. NaN fails every ordered comparison, so a test for step <= 0
    // alone would let it through.
    for (auto [n, window, reduced, step] : {std::tuple{0, 300.f, 200.f, 10.f}, {50, 0.f, 200.f, 10.f},
                                           {50, 300.f, -1.f, 10.f}, {50, 300.f, 200.f, NAN}}) {
      cMomel momel(n, f0.data(), window, reduced, step);
      EXPECT_TRUE(momel.IsNotValid());
      // A refused object stays usable to the extent that Run reports -1 instead of computing.
      EXPECT_EQ(momel.Run(), -1);
    }
    // The cast selects the F0 constructor; a bare nullptr would fit the one for pitch periods
    // equally well.
    cMomel noData(50, static_cast<const float*>(nullptr), 300, 200, 10);
    EXPECT_TRUE(noData.IsNotValid());
    EXPECT_TRUE(trace.Contains("SetInputData : bad parameters"));
  }
  // Built before the capture, with valid settings, so the trace checked below comes from
  // SetWindowFrames.
  cMomel momel(50, f0.data(), 300, 200, 10);
  torvi::TraceCapture trace;
  EXPECT_EQ(momel.SetWindowFrames(0), -1);
  EXPECT_TRUE(trace.Contains("Bad parameter"));
}

// ---------------------------------------------------------------------------------------------
// Ceiling

struct CeilingCase {
  std::string name;
  std::vector<float> f0;
  float ceiling;
};

void PrintTo(const CeilingCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> FlatWithPeakAt(int at) {
  std::vector<float> f0(100, 200.0f);
  // 260 Hz is 30 % above the rest and lies over the expected ceiling of 240 Hz, so the peak would
  // be cut off.
  f0[static_cast<size_t>(at)] = 260.0f;
  return f0;
}

class MomelCeiling : public ::testing::TestWithParam<CeilingCase> {};

// The expected ceiling is 1.2 times the level of the contour but at least 100 Hz: 200 Hz gives
// 240, while 60 Hz would give 72 and is raised to 100. An unvoiced contour also gets 100.
TEST_P(MomelCeiling, SkipsIsolatedPeaksAndKeepsTheFloor) {
  EXPECT_NEAR(torvi::momel::lookForLowestPercentile(GetParam().f0.data(), static_cast<int>(GetParam().f0.size())),
              GetParam().ceiling, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MomelCeiling,
    ::testing::Values(CeilingCase{"one frame 30 % above a flat 200 Hz", FlatWithPeakAt(50), 240.0f},
                      CeilingCase{"the same at the first frame, which the median leaves", FlatWithPeakAt(0), 240.0f},
                      CeilingCase{"a 60 Hz contour", std::vector<float>(100, 60.0f), 100.0f},
                      CeilingCase{"no voicing", std::vector<float>(100, 0.0f), 100.0f}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------------
// Contours of known shape

// 150 +- 50 Hz with a 1 s period over 2 s: turning points at 250, 750, 1250 and 1750 ms.
F0ContourSettings Sinusoid() {
  F0ContourSettings s;
  s.frames = 200;
  s.shape = torvi::test::SinusoidF0(150, 50, 1000);
  s.jitterPercent = 0.5;
  // A fixed seed gives the same jitter on every run, so the bounds below are met or missed
  // repeatably.
  s.seed = 32;
  return s;
}

void ExpectFollowsTheSinusoid(const F0ContourSettings& s, const std::vector<MomelPoint>& targets) {
  // Must end the helper on failure, since targets[0], front and back are used further down.
  ASSERT_GE(targets.size(), 4u);
  ExpectOrderedAndFinite(targets);
  const double duration = s.frames * s.stepMs;
  for (const MomelPoint& t : targets) {
    EXPECT_GT(t.x, 0);
    EXPECT_LT(t.x, duration);
    // The contour runs from 100 to 200 Hz; 10 Hz on either side allow for the fit and the jitter.
    EXPECT_GE(t.y, 90);
    EXPECT_LE(t.y, 210);
  }
  for (double turn : {250.0, 750.0, 1250.0, 1750.0}) {
    // Starts from the first target and keeps whichever lies closer to the turning point. The one
    // left must be within 50 ms, or 5 frames, and within 5 % of the contour's value there.
    const MomelPoint* nearest = &targets[0];
    for (const MomelPoint& t : targets) {
      if (std::fabs(t.x - turn) < std::fabs(nearest->x - turn)) nearest = &t;
    }
    EXPECT_NEAR(nearest->x, turn, 50) << "turning point at " << turn << " ms";
    EXPECT_NEAR(nearest->y, s.shape(turn), 0.05 * s.shape(turn)) << "turning point at " << turn << " ms";
  }
  // The melody through the targets (half-parabolas) within a semitone of the contour.
  DataCurve curve;
  for (const MomelPoint& t : targets) curve.AddPoint(t.x, t.y, 0);
  // At 1000 Hz the signal has one sample per ms, so the index given to GetValue below is also the
  // time passed to the contour.
  DataSignal melody(FourCC("f0  "), 1000, static_cast<float>(duration), &curve, 2);
  ASSERT_TRUE(melody.IsValid());
  double worst = 0;
  // Covers the span between the first and last target, where there is a target on both sides to
  // interpolate between. Rounding up starts at the first whole ms that is not before the first
  // target.
  for (auto t = static_cast<unsigned>(std::ceil(targets.front().x)); t <= targets.back().x; ++t) {
    worst = std::max(worst, std::fabs(Semitones(melody.GetValue(t), s.shape(t))));
  }
  // One semitone is a ratio of about 1.06. Taking the worst value makes a single bad stretch fail
  // the test.
  EXPECT_LT(worst, 1.0);
}

TEST(Momel, TargetsFollowASinusoid) {
  const F0ContourSettings s = Sinusoid();
  ExpectFollowsTheSinusoid(s, Targets(MakeF0Contour(s)));
}

TEST(Momel, IsolatedOctaveDownFramesLeaveTheTargets) {
  F0ContourSettings s = Sinusoid();
  s.octaveDownEvery = 9;
  s.octaveDownFirst = 4;
  // The expectations are those of the undisturbed contour, so the wrong frames must be set aside
  // and not averaged in. Halving one value in nine would lower a plain mean by 1/18, about 5.6 %,
  // already more than the 5 % allowed at the turning points.
  ExpectFollowsTheSinusoid(s, Targets(MakeF0Contour(s)));
}

TEST(Momel, VoicelessGapsKeepTheTargetsOnTheVoicedStretches) {
  F0ContourSettings s;
  s.frames = 300;
  s.shape = torvi::test::RiseFallF0(110, 180, 700, 100, 3000);
  s.gapsMs = {{1100, 1400}, {2200, 2350}};
  s.jitterPercent = 0.5;
  s.seed = 7;
  const std::vector<MomelPoint> targets = Targets(MakeF0Contour(s));
  ASSERT_GE(targets.size(), 3u);
  ExpectOrderedAndFinite(targets);
  for (const MomelPoint& t : targets) {
    // Compares with the contour at the target's own time, so the test does not fix where the
    // targets lie, only that they lie on the melody.
    EXPECT_NEAR(t.y, s.shape(t.x), 0.05 * s.shape(t.x)) << "target at " << t.x << " ms";
  }
  const auto nearPeak = std::count_if(targets.begin(), targets.end(),
                                      [](const MomelPoint& t) { return std::fabs(t.x - 700) < 50; });
  // Exactly one: a missed peak and a peak split into two targets both fail.
  EXPECT_EQ(nearPeak, 1);
}

TEST(Momel, StepsGiveATargetOnEachLevel) {
  F0ContourSettings s;
  s.frames = 300;
  s.shape = torvi::test::StepsF0({120, 180, 140}, 1000);
  s.seed = 9;
  s.jitterPercent = 0.3;
  const std::vector<MomelPoint> targets = Targets(MakeF0Contour(s));
  ExpectOrderedAndFinite(targets);
  for (double level : {120.0, 180.0, 140.0}) {
    const auto on = std::count_if(targets.begin(), targets.end(),
                                  [level](const MomelPoint& t) { return std::fabs(t.y - level) < 0.03 * level; });
    // A level may carry several targets, so the count is a minimum. The 3 % bands, such as 120 +-
    // 3.6 Hz, do not overlap, so one target cannot serve two levels.
    EXPECT_GE(on, 1) << level << " Hz";
  }
}

TEST(Momel, PitchPeriodsGiveTheSameTargetsAsTheirF0) {
  const std::vector<float> f0 = MakeF0Contour(Sinusoid());
  std::vector<PitchPeriod> periods(f0.size());
  for (size_t i = 0; i < f0.size(); ++i) {
    // Period i covers one whole step, from i x 10 to (i + 1) x 10 ms, so the periods line up with
    // the frames of the plain F0 input.
    periods[i].start = i * kStepMs;
    periods[i].end = (i + 1) * kStepMs;
    periods[i].f0 = f0[i];
  }
  cMomel fromPeriods(static_cast<int>(periods.size()), periods.data(), kWindowMs, kReducedMs, kStepMs);
  ASSERT_FALSE(fromPeriods.IsNotValid());
  ASSERT_EQ(fromPeriods.Run(), 0);
  const std::vector<MomelPoint> expected = Targets(f0);
  ASSERT_EQ(fromPeriods.GetTargetCount(), static_cast<int>(expected.size()));
  for (size_t k = 0; k < expected.size(); ++k) {
    // Exact equality is intended: both kinds of input must lead to the same computation, not
    // merely to similar targets.
    EXPECT_EQ(fromPeriods.GetTargets()[k].x, expected[k].x);
    EXPECT_EQ(fromPeriods.GetTargets()[k].y, expected[k].y);
  }
}

TEST(Momel, NewInputAfterConstructionGivesAllItsTargets) {
  const std::vector<float> f0 = MakeF0Contour(Sinusoid());
  const std::vector<MomelPoint> expected = Targets(f0);
  const std::vector<float> few(5, 120.0f);
  // Built for 5 frames and then given 200: anything sized for the first input has to grow, or the
  // count and the last target below would differ from those of a fresh object.
  cMomel momel(5, few.data(), kWindowMs, kReducedMs, kStepMs);
  ASSERT_EQ(momel.SetInputData(static_cast<int>(f0.size()), f0.data(), kWindowMs, kReducedMs, kStepMs), 0);
  ASSERT_EQ(momel.Run(), 0);
  ASSERT_EQ(momel.GetTargetCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(momel.GetTargets()[expected.size() - 1].x, expected.back().x);
}

// ---------------------------------------------------------------------------------------------
// Reduction

struct OrderCase {
  std::string name;
  int firstEvery;   // candidates on every n-th frame of 0 ... 19 at (15, 100)
  int secondEvery;  // and of 20 ... 39 at (10, 200)
  MomelTarget kept;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class MomelReduction : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MomelReduction, TargetsOutOfOrderKeepTheOneWithMoreCandidates) {
  const OrderCase& c = GetParam();
  // Points left at their default of zero count as no candidate. With every second frame filled, a
  // group has 10 candidates against 20 in the other.
  std::vector<MomelPoint> candidates(40);
  for (int i = 0; i < 20; i += c.firstEvery) candidates[static_cast<size_t>(i)] = {15, 100};
  // This group comes later in the array but points to an earlier time, 10 against 15, so keeping
  // both targets would break the increasing order. The one with more candidates has to win,
  // whichever group it is.
  for (int i = 20; i < 40; i += c.secondEvery) candidates[static_cast<size_t>(i)] = {10, 200};
  const std::vector<MomelTarget> targets = torvi::momel::ReduceCandidates(candidates.data(), 40, 5);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_DOUBLE_EQ(targets[0].x, c.kept.x);
  EXPECT_DOUBLE_EQ(targets[0].f0, c.kept.f0);
  // The row with 18 tolerates the loss of two of its 20 candidates.
  EXPECT_GE(targets[0].weight, c.kept.weight);
}

INSTANTIATE_TEST_SUITE_P(Table, MomelReduction,
                         ::testing::Values(OrderCase{"the earlier segment holds more", 1, 2, {15, 100, 18}},
                                           OrderCase{"the later segment holds more", 2, 1, {10, 200, 20}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(MomelReduction, CandidatesAllAtOneFrameMakeOneSegment) {
  // No distance in time or in F0 between any two groups: nothing to weigh them by.
  std::vector<MomelPoint> candidates(60, MomelPoint{30, 120});
  const std::vector<MomelTarget> targets = torvi::momel::ReduceCandidates(candidates.data(), 60, 15);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_DOUBLE_EQ(targets[0].x, 30);
  EXPECT_DOUBLE_EQ(targets[0].f0, 120);
  // All 60 candidates are counted, so none was dropped as an outlier although the spread is zero.
  EXPECT_EQ(targets[0].weight, 60);

  // The temporary vector lives until the end of the full expression, so its pointer stays valid
  // during the call.
  const std::vector<MomelTarget> none = torvi::momel::ReduceCandidates(std::vector<MomelPoint>(60).data(), 60, 15);
  EXPECT_TRUE(none.empty());
}

TEST(MomelReduction, TwoCandidatesOfASegmentBothStay) {
  // Each lies exactly one deviation from the mean: neither is set aside.
  const std::vector<MomelPoint> candidates = {{2, 100}, {4, 110}};
  const std::vector<int> boundaries = torvi::momel::SegmentBoundaries(candidates.data(), 2, 5);
  // A segment runs from one boundary up to, but not including, the next: 0 and 2 enclose
  // candidates 0 and 1.
  EXPECT_EQ(boundaries, (std::vector<int>{0, 2}));
  const std::vector<MomelTarget> targets = torvi::momel::ReduceCandidates(candidates.data(), 2, 5);
  ASSERT_EQ(targets.size(), 1u);
  // The means are 3 and 105, with deviations of 1 and 5. Setting one candidate aside would give
  // its own position, 2 or 4, and a weight of 1.
  EXPECT_DOUBLE_EQ(targets[0].x, 3);
  EXPECT_DOUBLE_EQ(targets[0].f0, 105);
  EXPECT_EQ(targets[0].weight, 2);
}

// ---------------------------------------------------------------------------------------------
// Robustness

TEST(MomelRobustness, LongInputGivesMoreThanAThousandTargets) {
  // 20 000 frames: 400 ms stretches, a rise-fall or a sinusoid turning every 150 ms, with
  // 100 ms gaps between them (some 1200 targets).
  std::vector<float> f0;
  // Each pass adds 40 contour frames and 10 unvoiced ones, so 400 passes make exactly 20000
  // frames.
  for (int stretch = 0; f0.size() < 20000; ++stretch) {
    F0ContourSettings s;
    s.frames = 40;
    s.shape = stretch % 2 ? torvi::test::SinusoidF0(140, 40, 300) : torvi::test::RiseFallF0(100, 190, 160, 110, 400);
    s.jitterPercent = 0.5;
    // A different seed per stretch keeps the jitter from repeating along the input.
    s.seed = static_cast<std::uint32_t>(stretch + 1);
    const std::vector<float> part = MakeF0Contour(s);
    f0.insert(f0.end(), part.begin(), part.end());
    f0.insert(f0.end(), 10, 0.0f);
  }
  f0.resize(20000);
  const std::vector<MomelPoint> targets = Targets(f0);
  EXPECT_GT(targets.size(), 1000u);
  ExpectOrderedAndFinite(targets);
}

TEST(MomelRobustness, NonFiniteValuesCountAsUnvoiced) {
  std::vector<float> f0 = MakeF0Contour(Sinusoid());
  std::vector<float> corrupt = f0;
  // The reference has 0 at the same four frames that are corrupted in the copy, so the two results
  // must agree exactly.
  for (size_t i : {10u, 11u, 77u, 150u}) {
    f0[i] = 0;
  }
  corrupt[10] = std::numeric_limits<float>::quiet_NaN();
  // Positive infinity passes a plain lower limit on F0, whereas NaN fails every comparison, so
  // each needs to be tried.
  corrupt[11] = std::numeric_limits<float>::infinity();
  corrupt[77] = -std::numeric_limits<float>::infinity();
  corrupt[150] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<MomelPoint> expected = Targets(f0);
  const std::vector<MomelPoint> targets = Targets(corrupt);
  ExpectOrderedAndFinite(targets);
  ASSERT_EQ(targets.size(), expected.size());
  for (size_t k = 0; k < targets.size(); ++k) {
    EXPECT_EQ(targets[k].x, expected[k].x);
    EXPECT_EQ(targets[k].y, expected[k].y);
  }
}

TEST(MomelRobustness, WindowsWiderThanTheInputStayInside) {
  const std::vector<float> f0 = MakeF0Contour(Sinusoid());
  // The window exceeds the 200 frames of the contour, so it reaches past the data wherever it is
  // centred.
  ExpectOrderedAndFinite(Targets(f0, 2500.0f));  // 250 frames
  cMomel momel(static_cast<int>(f0.size()), f0.data(), kWindowMs, kReducedMs, kStepMs);
  // Replaces the 30 frames derived in the constructor and has to come before Run. 100000 frames is
  // 500 times the length of the input.
  ASSERT_EQ(momel.SetWindowFrames(100000), 0);
  ASSERT_EQ(momel.Run(), 0);
  ExpectOrderedAndFinite(std::vector<MomelPoint>(momel.GetTargets(), momel.GetTargets() + momel.GetTargetCount()));
}

TEST(MomelRobustness, AnExactParabolaPutsEveryCandidateOnItsVertex) {
  // Every window fits the same parabola, so every candidate lies at frame 50, 200 Hz.
  std::vector<float> f0(100);
  // Falls from 200 Hz at frame 50 to 150 at frame 0 and about 152 at frame 99, so every frame
  // stays clearly above the 50 Hz voicing limit.
  for (int i = 0; i < 100; ++i) f0[static_cast<size_t>(i)] = static_cast<float>(200 - 0.02 * (i - 50) * (i - 50));
  const std::vector<MomelPoint> targets = Targets(f0);
  // Identical candidates leave nothing to split, so one target remains, at frame 50 x 10 ms = 500
  // ms.
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_NEAR(targets[0].x, 500, 1);
  EXPECT_NEAR(targets[0].y, 200, 0.1);
}

}  // namespace
