// The maximal phonation time computations on tracks built point by point: the longest voiced run
// with its bridged breaks, and the measures of a zone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SustoraMeasures.h"
#include "SyntheticAero.h"

namespace {

using torvi::test::AeroTrack;
using torvi::test::AeroValuesSignal;

// An F0 track at 1 kHz (sample i at i ms): voiced at 200 Hz over each [from, to) ms, 0 elsewhere.
std::unique_ptr<DataSignal> F0Track(int durationMs, std::vector<std::pair<int, int>> voiced) {
  AeroTrack track;
  track.rate = 1000;
  track.values.assign(static_cast<std::size_t>(durationMs), 0.0);
  for (const auto& [from, to] : voiced)
    for (int i = from; i < to; ++i) track.values[static_cast<std::size_t>(i)] = 200.0;
  return torvi::test::AeroChannelSignal(track, FourCC("f0  "), 1000.0);
}

}  // namespace

TEST(FindLongestVoicedRun, BridgesShortBreaksAndCountsOnlyRunsThatEnded) {
  constexpr float kUntouched = -7;
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> voiced;
    float maxBreakMs;
    bool found;
    float begin, end;
  } cases[] = {
      {"a 40 ms break is bridged", {{100, 400}, {440, 800}}, 50, true, 100, 800},
      {"a 60 ms break splits, the longer run after it wins", {{100, 400}, {460, 800}}, 50, true, 460, 800},
      {"a 60 ms break splits, the longer run before it wins", {{100, 500}, {560, 800}}, 50, true, 100, 500},
      {"a break of exactly the length is bridged", {{100, 400}, {450, 800}}, 50, true, 100, 800},
      {"the longer run still voiced at the end is no candidate", {{100, 300}, {500, 1000}}, 50, true, 100, 300},
      {"no run ended: nothing found", {{200, 1000}}, 50, false, kUntouched, kUntouched},
      {"unvoiced throughout", {}, 50, false, kUntouched, kUntouched},
      {"voiced at t = 0", {{0, 300}}, 50, true, 0, 300},
      {"a break length of 0 bridges nothing", {{100, 400}, {401, 600}}, 0, true, 100, 400},
      {"the same 1 ms break bridged by 50 ms", {{100, 400}, {401, 600}}, 50, true, 100, 600},
  };
  for (const auto& c : cases) {
    const auto f0 = F0Track(1000, c.voiced);
    float begin = kUntouched, end = kUntouched;
    EXPECT_EQ(sustora::FindLongestVoicedRun(*f0, c.maxBreakMs, &begin, &end), c.found) << c.what;
    EXPECT_FLOAT_EQ(begin, c.begin) << c.what;
    EXPECT_FLOAT_EQ(end, c.end) << c.what;
  }
  DataSignal empty;
  float begin = kUntouched;
  EXPECT_FALSE(sustora::FindLongestVoicedRun(empty, 50, &begin, nullptr));
  EXPECT_FLOAT_EQ(begin, kUntouched);
}

TEST(ComputePhonationMeasures, MeansKeepPlausibleValuesAndTheVolumeOnlyEgressiveFlow) {
  // 1 s at 1 kHz. F0: 200 Hz with octave errors and dropouts outside (30, 1200) Hz; intensity
  // 70 dB with silence (5 dB) and clipping (130 dB); airflow 0.2 dm3/s with an inspiration of
  // -0.3 dm3/s over [400, 600) ms.
  std::vector<double> f0(1000, 200.0), level(1000, 70.0), flow(1000, 0.2);
  for (int i = 300; i < 320; ++i) f0[static_cast<std::size_t>(i)] = 0;
  for (int i = 500; i < 510; ++i) f0[static_cast<std::size_t>(i)] = 1500;
  for (int i = 200; i < 250; ++i) level[static_cast<std::size_t>(i)] = 5;
  for (int i = 700; i < 710; ++i) level[static_cast<std::size_t>(i)] = 130;
  for (int i = 400; i < 600; ++i) flow[static_cast<std::size_t>(i)] = -0.3;
  const auto f0Signal = AeroValuesSignal(FourCC("f0  "), 1000, f0, 2000);
  const auto levelSignal = AeroValuesSignal(FourCC("int "), 1000, level, 150);
  const auto flowSignal = AeroValuesSignal(FourCC("oaf "), 1000, flow, 2);

  const sustora::PhonationMeasures m =
      sustora::ComputePhonationMeasures(f0Signal.get(), levelSignal.get(), flowSignal.get(), 100, 900);
  EXPECT_FLOAT_EQ(m.duration, 0.8f);
  EXPECT_NEAR(m.meanF0, 200.0, 0.1);
  EXPECT_NEAR(m.meanIntensity, 70.0, 0.01);
  // 600 ms of 0.2 dm3/s breathed out; the 200 ms breathed in count for nothing.
  EXPECT_NEAR(m.volume, 0.12, 0.001);
  EXPECT_NEAR(m.meanAirflow, 0.12 / 0.8, 0.001);

  const sustora::PhonationMeasures none =
      sustora::ComputePhonationMeasures(f0Signal.get(), levelSignal.get(), flowSignal.get(), 500, 500);
  EXPECT_EQ(none.duration, 0);
  EXPECT_EQ(none.volume, 0);
  EXPECT_EQ(none.meanAirflow, 0);
  const sustora::PhonationMeasures noFlow =
      sustora::ComputePhonationMeasures(f0Signal.get(), levelSignal.get(), nullptr, 100, 900);
  EXPECT_EQ(noFlow.volume, 0);
  EXPECT_NEAR(noFlow.meanF0, 200.0, 0.1);
}
