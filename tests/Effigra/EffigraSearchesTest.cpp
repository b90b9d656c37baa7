// The glottal efficiency searches on short code arrays and generated tracks, without pages: the
// pressure peak and its refinement, the end of the pressure, the intensity plateau, the results
// with their thresholds, and the lengths brought to the pressure's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EffigraSearches.h"
#include "SyntheticAero.h"

namespace {

using effigra::Samples;
using torvi::test::AeroValuesSignal;

// Codes at 1 kHz: sample i at i ms.
Samples At1k(const std::vector<short>& codes) { return {codes, 1000}; }

}  // namespace

TEST(EffigraPeak, FindsTheNearerCrossingAndRefinesItToTheHumpsTop) {
  constexpr short T = 100;  // the code of 1 hPa
  const struct {
    const char* what;
    std::vector<short> codes;
    float cursor;
    float peak;
  } cases[] = {
      {"already above at the cursor: refined from the cursor", {0, 0, 150, 300, 200, 120, 0, 0}, 4, 3},
      {"never reaching the threshold: the cursor's sample", {0, 10, 50, 90, 50, 10, 0}, 2, 2},
      {"the crossing forward is nearer", {0, 200, 500, 0, 0, 0, 0, 0, 0, 150, 300, 450, 300, 150, 0}, 7, 11},
      {"the crossing backward is nearer", {0, 200, 500, 0, 0, 0, 0, 0, 0, 150, 300, 450, 300, 150, 0}, 4, 2},
      {"cursor at the first sample", {0, 0, 150, 300, 600, 300, 0}, 0, 4},
      {"cursor at the last sample", {0, 150, 300, 600, 300, 150, 0, 0}, 7, 3},
      {"a crossing at the very last sample counts as none forward", {0, 150, 300, 600, 300, 150, 0, 0, 0, 400}, 7, 3},
      {"a time past the end is the last sample", {0, 150, 300, 600, 300, 150}, 900, 3},
      {"one sample", {500}, 0, 0},
      {"two samples", {0, 500}, 0, 0},
      {"two samples, from the last", {500, 0}, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(effigra::FindPressurePeak(At1k(c.codes), c.cursor, T), c.peak) << c.what;
  EXPECT_FLOAT_EQ(effigra::FindPressurePeak(At1k({}), 12, T), 12) << "no samples";
}

TEST(EffigraPeak, RefineStaysInsideTheSignalAndTakesTheLargestSampleAboveHalfway) {
  const struct {
    const char* what;
    std::vector<short> codes;
    unsigned k;
    unsigned result;
  } cases[] = {
      {"the top of the hump", {0, 100, 400, 900, 500, 100, 0}, 2, 3},
      {"k limited to the second sample", {300, 500, 800, 200, 0}, 0, 2},
      {"k limited to the one before last", {0, 200, 800, 500, 300}, 4, 2},
      {"fewer than 3 samples: k unchanged", {100, 900}, 0, 0},
      {"one sample: k unchanged", {100}, 5, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(effigra::RefinePeak(At1k(c.codes), c.k), c.result) << c.what;
}

TEST(EffigraPressureEnd, IsTheFirstTimeBelowOneHectopascalAfterThePeakOrTheEnd) {
  EXPECT_FLOAT_EQ(effigra::FindPressureEnd(At1k({0, 200, 500, 300, 150, 50, 0}), 2, 100), 6);
  EXPECT_FLOAT_EQ(effigra::FindPressureEnd(At1k({0, 200, 500, 300}), 2, 100), 4) << "never below: the end";
  EXPECT_FLOAT_EQ(effigra::FindPressureEnd(At1k({0, 200, 500, 300}), 90, 100), 4) << "past the end";
}

TEST(EffigraIntensityZone, ThePlateauAtNinetyPercentIsFoundInTheSecondPass) {
  // 20 dB, then a ramp from 1400 ms to 80 dB at 1600 ms, a plateau to 2500 ms, 20 dB after. The
  // search starts at 1300 ms: the first pass sees only the ramp's top within 300 ms.
  std::vector<double> level(3000, 20.0);
  for (int i = 1400; i < 1600; ++i) level[static_cast<std::size_t>(i)] = 20.0 + 60.0 * (i - 1400) / 200.0;
  for (int i = 1600; i < 2500; ++i) level[static_cast<std::size_t>(i)] = 80.0;
  const auto intensity = AeroValuesSignal(FourCC("int "), 1000, level, 100);
  float begin = 0, end = 0;
  effigra::FindIntensityZone(Samples::Of(*intensity), 1300, &begin, &end);
  // 90 % of 80 dB is 72 dB, reached 173 ms into the ramp.
  EXPECT_NEAR(begin, 1573, 2);
  EXPECT_NEAR(end, 2501, 2);

  // A zone that never falls below its level runs to the end of the signal.
  std::vector<double> rising(500, 20.0);
  for (int i = 200; i < 500; ++i) rising[static_cast<std::size_t>(i)] = 80.0;
  const auto open = AeroValuesSignal(FourCC("int "), 1000, rising, 100);
  effigra::FindIntensityZone(Samples::Of(*open), 100, &begin, &end);
  EXPECT_FLOAT_EQ(end, open->GetDuration());
  // At the first sample the zone never starts before it.
  const auto flat = AeroValuesSignal(FourCC("int "), 1000, std::vector<double>(100, 80.0), 100);
  effigra::FindIntensityZone(Samples::Of(*flat), 0, &begin, &end);
  EXPECT_GE(begin, 0.0f);
}

TEST(EffigraResults, ThresholdsLeaveTheirCellsBlank) {
  // Flat signals at 1 kHz over 1 s: the values are the levels themselves.
  const auto Flat = [](FOURCC code, double value, double fullScale) {
    return AeroValuesSignal(code, 1000, std::vector<double>(1000, value), fullScale);
  };
  // Ratio columns 4 to 6: shown or blank, and their values within the codes' rounding.
  const struct {
    const char* what;
    double p, i, u, f0;
    bool ratios[3];
    const char* values[4];  // columns 1, 2, 3 and 7
  } cases[] = {
      {"all there", 6.0, 80.0, 0.2, 180.0, {true, true, true}, {"6.0", "80.0", "0.20", "180.0"}},
      {"P at 0.5 hPa: no ratios", 0.5, 80.0, 0.2, 180.0, {false, false, false}, {"0.5", "80.0", "0.20", "180.0"}},
      {"U below 0.01 dm3/s: no airflow ratios", 6.0, 80.0, 0.008, 180.0, {true, false, false},
       {"6.0", "80.0", "0.01", "180.0"}},
      {"intensity outside (30, 120) dB", 6.0, 25.0, 0.2, 180.0, {true, true, true}, {"6.0", "0.0", "0.20", "180.0"}},
      {"airflow outside (0, 10) dm3/s", 6.0, 80.0, -0.2, 180.0, {true, false, false}, {"6.0", "80.0", "0.00", "180.0"}},
      {"F0 outside (50, 1000) Hz", 6.0, 80.0, 0.2, 40.0, {true, true, true}, {"6.0", "80.0", "0.20", "0.0"}},
  };
  effigra::Markers markers;
  markers.peak = 300;
  markers.intensityStart = markers.f0Start = markers.airflowStart = 200;
  markers.intensityWidth = markers.f0Width = markers.airflowWidth = 600;
  for (const auto& c : cases) {
    const auto p = Flat(FourCC("iop "), c.p, 20), i = Flat(FourCC("int "), c.i, 120),
               u = Flat(FourCC("oaf "), c.u, 2), f0 = Flat(FourCC("f0  "), c.f0, 1000);
    const effigra::Results r = effigra::ComputeResults(p.get(), i.get(), u.get(), f0.get(), markers);
    const int shown[] = {1, 2, 3, 7};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.value[shown[k]], c.values[k]) << c.what << ", column " << shown[k];
    const double ratios[] = {r.intensity / r.pressure, r.intensity / (r.pressure * r.airflow), r.pressure / r.airflow};
    for (int k = 0; k < 3; ++k) {
      if (c.ratios[k]) {
        EXPECT_NEAR(std::stod(r.value[4 + k]), ratios[k], 0.006) << c.what << ", column " << 4 + k;
      } else {
        EXPECT_EQ(r.value[4 + k], " ") << c.what << ", column " << 4 + k;
      }
    }
    EXPECT_EQ(r.time[1], "300 ms") << c.what;
    EXPECT_EQ(r.time[2], "200 +[600] ms") << c.what;
    EXPECT_EQ(r.time[7], "200 +[600] ms") << c.what;
    EXPECT_EQ(r.time[8], "300 ms") << c.what;
  }
  // The nominal ratios of the first case.
  {
    const auto p = Flat(FourCC("iop "), 6.0, 20), i = Flat(FourCC("int "), 80.0, 120), u = Flat(FourCC("oaf "), 0.2, 2);
    const effigra::Results r = effigra::ComputeResults(p.get(), i.get(), u.get(), nullptr, markers);
    EXPECT_NEAR(std::stod(r.value[4]), 13.33, 0.011);
    EXPECT_NEAR(std::stod(r.value[5]), 66.67, 0.011);
    EXPECT_NEAR(std::stod(r.value[6]), 30.00, 0.011);
    EXPECT_EQ(r.value[7], " ") << "no F0 signal";
  }
  // Without markers or signals every cell stays blank; an airflow without its zone gives no U.
  const auto p = Flat(FourCC("iop "), 6.0, 20), u = Flat(FourCC("oaf "), 0.2, 2);
  const effigra::Results none = effigra::ComputeResults(p.get(), nullptr, u.get(), nullptr, effigra::Markers());
  for (int col = 1; col < 9; ++col) {
    EXPECT_EQ(none.value[col], " ") << col;
    EXPECT_EQ(none.time[col], " ") << col;
  }
}

TEST(EffigraLengths, EachSignalIsBroughtToTheDurationAtItsOwnRate) {
  const struct {
    const char* what;
    int rate;
    std::vector<double> values;
    unsigned count;
    double last;
  } cases[] = {
      {"longer: cut", 1000, std::vector<double>(1500, 0.5), 1000, 0.5},
      {"shorter: padded with its last sample", 2000, {0.1, 0.2, 0.7}, 2000, 0.7},
      {"as long: untouched", 500, std::vector<double>(500, 0.3), 500, 0.3},
  };
  for (const auto& c : cases) {
    auto signal = AeroValuesSignal(FourCC("oaf "), c.rate, c.values, 2);
    effigra::EqualiseLength(*signal, 1000);
    EXPECT_EQ(signal->GetSampleCount(), c.count) << c.what;
    EXPECT_EQ(signal->GetSamplingRate(), static_cast<unsigned>(c.rate)) << c.what;
    EXPECT_NEAR(signal->GetValue(signal->GetSampleCount() - 1), c.last, 0.001) << c.what;
    EXPECT_NEAR(signal->GetValue(0), c.values[0], 0.001) << c.what;
  }
  // Without a rate nothing can be counted: left alone.
  DataSignal none;
  effigra::EqualiseLength(none, 50);
  EXPECT_EQ(none.GetSampleCount(), 0u);
}
