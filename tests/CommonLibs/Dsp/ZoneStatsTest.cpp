// The statistics of an analysis zone shared by the analysis programs: intensity mean and
// deviation within the signal's own samples, the voiced periods' walk (distribution input and
// first-return map with its axes), and the mean spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DataCurve.h"
#include "DspZoneStats.h"

namespace {

std::unique_ptr<DataSignal> Samples(unsigned rate, const std::vector<short>& values) {
  auto signal = std::make_unique<DataSignal>();
  signal->InitSamples(rate, static_cast<unsigned>(values.size()), values.data());
  return signal;
}

TEST(ZoneStats, WalkPairsConsecutiveVoicedPeriodsAcrossUnvoicedOnes) {
  const std::vector<PitchPeriod> records = {
      {0, 10, 100}, {10, 20, 110}, {20, 30, 0}, {30, 40, 0}, {40, 50, 120}, {50, 60, 130}, {60, 70, 140},
  };
  const int n = static_cast<int>(records.size());
  struct Case {
    const char* what;
    float t0, t1;
    std::vector<std::pair<float, float>> scatter;
    std::vector<float> starts;
  };
  const Case cases[] = {
      {"everything", 0, 70, {{100, 110}, {110, 120}, {120, 130}, {130, 140}}, {0, 10, 40, 50, 60}},
      {"from an unvoiced period", 20, 55, {{120, 130}}, {40, 50}},
      {"a start inside the zone's end is left out", 5, 60, {{110, 120}, {120, 130}}, {10, 40, 50}},
      {"only unvoiced periods", 20, 40, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const F0Walks walks = ComputeF0Walks(records.data(), n, c.t0, c.t1, 20);
    EXPECT_EQ(walks.scatter, c.scatter);
    std::vector<float> starts;
    for (const auto& [t, f] : walks.distribution) starts.push_back(t);
    EXPECT_EQ(starts, c.starts);
    if (c.starts.empty()) {
      EXPECT_FALSE(walks.HasVoiced());
      continue;
    }
    double sum = 0;
    for (const auto& [t, f] : walks.distribution) sum += f;
    const double mean = sum / static_cast<double>(walks.distribution.size());
    EXPECT_DOUBLE_EQ(walks.mean, mean);
    EXPECT_NEAR(walks.axisMin, mean * 0.8, 1e-3);
    EXPECT_NEAR(walks.axisMax, mean * 1.2, 1e-3);
  }
  EXPECT_FALSE(ComputeF0Walks(nullptr, 3, 0, 100, 20).HasVoiced());
}

TEST(ZoneStats, IntensityStaysWithinItsOwnSamples) {
  // 100 Hz: one value per 10 ms, 0.5 s long; the zone may reach past the signal's end.
  std::vector<short> values(50);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<short>(i < 25 ? 60 : 80);
  auto intensity = Samples(100, values);
  intensity->SetDescriptor(FourCC("int "), 32767, nullptr, nullptr, 0, 32767);  // a value per code
  ASSERT_FLOAT_EQ(intensity->GetValue(0), 60);
  EXPECT_NEAR(GetMeanIntensity(intensity.get(), 0, 500), 70, 1e-6);
  EXPECT_NEAR(GetStdDevIntensity(intensity.get(), 0, 500), 10, 1e-6);
  EXPECT_NEAR(GetMeanIntensity(intensity.get(), 300, 5000), 80, 1e-6) << "a zone past the end reads no further";
  EXPECT_EQ(FormatMeasure("%.2f dB", GetMeanIntensity(intensity.get(), 600, 900)), "-");
  EXPECT_EQ(FormatMeasure("%.2f dB", GetMeanIntensity(nullptr, 0, 100)), "-");
  EXPECT_EQ(FormatMeasure("%.2f dB", GetStdDevIntensity(intensity.get(), 100, 100)), "-");
}

TEST(ZoneStats, MeanSpectrumPeaksAtTheNearestBinAndNeedsAFullFrame) {
  const unsigned rate = 22050;
  const int n = 4096;
  std::vector<short> sine(rate);
  for (unsigned i = 0; i < rate; ++i) sine[i] = static_cast<short>(std::lround(12000 * std::sin(2 * M_PI * 1000.0 * i / rate)));
  const auto speech = Samples(rate, sine);
  MeanSpectrum spectrum;
  ASSERT_TRUE(ComputeMeanSpectrum(*speech, 0, 1000, n, &spectrum));
  ASSERT_FALSE(spectrum.points.empty());
  const auto peak = std::max_element(spectrum.points.begin(), spectrum.points.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const float bin = static_cast<float>(rate) / 2 / static_cast<float>(spectrum.points.size());
  EXPECT_NEAR(peak->first, 1000, bin / 2 + 1e-3) << "the bin nearest 1 kHz";
  EXPECT_FLOAT_EQ(spectrum.points[1].first, bin) << "bin i stands for rate / 2 x i / bin count";
  EXPECT_FLOAT_EQ(spectrum.maxHz, 6000);
  for (const auto& [f, level] : spectrum.points) EXPECT_GE(level, -20) << f;

  // A zone shorter than one frame leaves the spectrum as it was.
  MeanSpectrum kept = spectrum;
  EXPECT_FALSE(ComputeMeanSpectrum(*speech, 100, 100 + 1000.0f * (n - 1) / rate, n, &kept));
  EXPECT_EQ(kept.points, spectrum.points);
  // Silence: every magnitude 0 shows 0 dB.
  const auto silent = Samples(rate, std::vector<short>(rate, 0));
  MeanSpectrum quiet;
  ASSERT_TRUE(ComputeMeanSpectrum(*silent, 0, 1000, n, &quiet));
  for (const auto& [f, level] : quiet.points) EXPECT_EQ(level, 0) << f;
}

TEST(ZoneStats, OffsetDataIsCentredAndScaledSaturated) {
  // 12-bit offset samples (zero code 2048): a full-scale square wave saturates at +/-32767 once
  // centred and multiplied by 16; the same wave as 16-bit data is not scaled.
  const unsigned rate = 8000;
  std::vector<short> offset(rate), plain(rate);
  for (unsigned i = 0; i < rate; ++i) {
    const bool high = (i / 4) % 2 == 0;
    offset[i] = static_cast<short>(high ? 4095 : 0);
    plain[i] = static_cast<short>(high ? 2047 : -2048);
  }
  auto a = Samples(rate, offset);
  a->SetDescriptor(FourCC("wave"), 1.0, nullptr, nullptr, 2048, 2047);
  auto b = Samples(rate, plain);
  MeanSpectrum sa, sb;
  ASSERT_TRUE(ComputeMeanSpectrum(*a, 0, 1000, 1024, &sa));
  ASSERT_TRUE(ComputeMeanSpectrum(*b, 0, 1000, 1024, &sb));
  ASSERT_EQ(sa.points.size(), sb.points.size());
  const auto peak = [](const MeanSpectrum& s) {
    return std::max_element(s.points.begin(), s.points.end(), [](auto& x, auto& y) { return x.second < y.second; });
  };
  EXPECT_EQ(peak(sa)->first, peak(sb)->first);
  // 16 times the amplitude, less what the saturation cuts: about 24 dB higher.
  EXPECT_NEAR(peak(sa)->second - peak(sb)->second, 20 * std::log10(16.0), 1.0);
}

}  // namespace
