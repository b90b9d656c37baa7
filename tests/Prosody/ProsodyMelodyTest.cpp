// The melody targets taken from an F0 track: on level tones, glides, falls, steps, speech-like
// undulation, with unvoiced gaps, octave-down frames and frame jitter, the melody through the
// targets stays on the true contour, and the targets stand where it turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "F0Contours.h"
#include "WinTypes.h"
#include "ProsodyMelody.h"

using namespace torvi::test;

namespace {

constexpr double kStepMs = 10;

struct MelodyCase {
  std::string name;
  F0ContourSettings track;
  std::vector<double> targetHz;  // F0s that must each have a target within 3 %
  double toleranceSemitones;     // of the melody from the true contour at every voiced frame
  std::size_t mostTargets;
};

void PrintTo(const MelodyCase& c, std::ostream* os) { *os << c.name; }

F0ContourSettings Track(int frames, F0Shape shape, std::vector<std::pair<double, double>> gapsMs = {},
                        double jitterPercent = 0, int octaveDownEvery = 0) {
  F0ContourSettings s;
  s.frames = frames;
  s.stepMs = kStepMs;
  s.shape = std::move(shape);
  s.gapsMs = std::move(gapsMs);
  s.jitterPercent = jitterPercent;
  s.octaveDownEvery = octaveDownEvery;
  s.octaveDownFirst = 7;
  s.seed = 4;
  return s;
}

F0Shape Line(double fromHz, double toHz, double ms) {
  return [=](double t) { return fromHz + (toHz - fromHz) * std::clamp(t / ms, 0.0, 1.0); };
}

class ProsodyMelodyTargets : public ::testing::TestWithParam<MelodyCase> {};

TEST_P(ProsodyMelodyTargets, TheMelodyFollowsTheTrack) {
  const MelodyCase& c = GetParam();
  const std::vector<float> f0 = MakeF0Contour(c.track);
  std::vector<PitchPeriod> periods(f0.size());
  for (std::size_t i = 0; i < f0.size(); ++i)
    periods[i] = {static_cast<float>(i * kStepMs), static_cast<float>((i + 1) * kStepMs), f0[i], 0.5f, 0};
  const std::vector<MomelPoint> targets =
      prosody::MelodyTargets(periods.data(), static_cast<int>(periods.size()), kStepMs);
  ASSERT_FALSE(targets.empty());
  EXPECT_LE(targets.size(), c.mostTargets);
  for (std::size_t k = 1; k < targets.size(); ++k) ASSERT_GT(targets[k].x, targets[k - 1].x) << k;
  for (double hz : c.targetHz) {
    const bool found = std::any_of(targets.begin(), targets.end(),
                                   [hz](const MomelPoint& t) { return std::fabs(t.y - hz) < 0.03 * hz; });
    EXPECT_TRUE(found) << hz << " Hz";
  }
  // The melody as the program draws it, at every voiced frame between the first and last target
  // that is not next to a gap.
  DataCurve curve;
  for (const MomelPoint& t : targets) curve.AddPoint(t.x, t.y, 1);
  const float durationMs = static_cast<float>(f0.size() * kStepMs);
  DataSignal melody(FourCC("f0  "), 1000, durationMs, &curve, 2);
  ASSERT_TRUE(melody.IsValid());
  double worst = 0;
  for (std::size_t i = 2; i + 2 < f0.size(); ++i) {
    const double t = (i + 0.5) * kStepMs;
    if (t < targets.front().x || t > targets.back().x) continue;
    if (f0[i - 2] == 0 || f0[i] == 0 || f0[i + 2] == 0) continue;
    const double truth = c.track.shape(static_cast<double>(i) * kStepMs);
    // Where the voice jumps (between steps) the melody takes a frame or two to follow.
    const double before = c.track.shape((static_cast<double>(i) - 2) * kStepMs);
    const double after = c.track.shape((static_cast<double>(i) + 2) * kStepMs);
    if (std::fabs(12 * std::log2(after / before)) > 1) continue;
    worst = std::max(worst, std::fabs(12 * std::log2(melody.GetValueAtTime(static_cast<float>(t)) / truth)));
  }
  EXPECT_LE(worst, c.toleranceSemitones);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProsodyMelodyTargets,
    ::testing::Values(
        MelodyCase{"two level tones apart", Track(200, StepsF0({130, 170}, 1000), {{800, 1200}}), {130, 170}, 0.2, 4},
        MelodyCase{"a glide", Track(300, Line(110, 180, 3000)), {110, 180}, 0.25, 12},
        MelodyCase{"a glide with frame jitter", Track(300, Line(110, 180, 3000), {}, 0.5), {110, 180}, 0.3, 14},
        MelodyCase{"a fall with octave-down frames", Track(300, Line(200, 120, 3000), {}, 0, 23), {200, 120}, 0.25,
                   12},
        MelodyCase{"steps without a gap", Track(300, StepsF0({120, 180, 140}, 1000)), {120, 180, 140}, 0.2, 16},
        MelodyCase{"speech-like undulation with gaps", Track(400, SinusoidF0(150, 30, 800), {{1000, 1150}, {2500, 2600}}, 0.5),
                   {120, 180}, 1.0, 60}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ProsodyMelodyTargets, NoVoiceOrABlipGivesNoTarget) {
  std::vector<PitchPeriod> periods(100);
  for (std::size_t i = 0; i < periods.size(); ++i)
    periods[i] = {static_cast<float>(i * kStepMs), static_cast<float>((i + 1) * kStepMs), 0, 0, 0};
  EXPECT_TRUE(prosody::MelodyTargets(periods.data(), 100, kStepMs).empty());
  for (std::size_t i = 40; i < 43; ++i) periods[i].f0 = 150;  // 30 ms of voicing
  EXPECT_TRUE(prosody::MelodyTargets(periods.data(), 100, kStepMs).empty());
  EXPECT_TRUE(prosody::MelodyTargets(nullptr, 100, kStepMs).empty());
}

}  // namespace
