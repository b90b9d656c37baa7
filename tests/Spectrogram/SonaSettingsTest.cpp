// The spectrogram settings' arithmetic: frame sizes from windows, resolution, band, overlap and
// zoom choices, and the record read from the profile.
#include <gtest/gtest.h>

#include "LibRegistry.h"
#include "SonaSettings.h"

namespace {

// Checks the plain functions behind the spectrogram's pages on tables of numbers, without widgets,
// and then the reading of a settings record from the profile. The arithmetic tests keep no state,
// while the profile test shares stored values with other tests and puts back those it changes.
TEST(SonaArithmetic, FrameSizeIsTheNextPowerOfTwoAtOrAboveTheWindowsSamples) {
  struct Case { float ms, rate; unsigned points; };
  const Case cases[] = {
      {8, 22050, 256},       // 176.4 samples
      {32, 22050, 1024},     // 705.6
      {10, 22050, 256},      // 220.5
      {256, 1000, 256},      // a power of two stays
      {256.5f, 1000, 512},   // 257 samples
      {512 * 1000.0f / 22050, 22050, 512},    // a window made from points gives them back
      {65536 * 1000.0f / 44100, 44100, 65536},
      {0.01f, 22050, 1},
      {2000, 44100, 131072}, // above what the pages offer: they bring it back
      {0, 22050, 0},
      {-5, 22050, 0},
      {8, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sona::Samples(c.ms, c.rate), c.points) << c.ms << " ms at " << c.rate;
}

// The resolution is the rate divided by the points, and zero points give 0 instead of a division
// by zero. The choices are radio indexes that need an exact match: 8 ms is 0, 32 ms is 1, and even
// 8.01 is the custom choice, 2.
TEST(SonaArithmetic, ResolutionAndChoices) {
  EXPECT_NEAR(sona::Resolution(22050, 256), 86.13f, 0.005f);
  EXPECT_NEAR(sona::Resolution(22050, 1024), 21.53f, 0.005f);
  EXPECT_EQ(sona::Resolution(22050, 0), 0.0f);
  EXPECT_EQ(sona::BandChoice(8), 0);
  EXPECT_EQ(sona::BandChoice(32), 1);
  EXPECT_EQ(sona::BandChoice(8.01f), 2);
  EXPECT_EQ(sona::OverlapChoice(75), 0);
  EXPECT_EQ(sona::OverlapChoice(74.5f), 1);
  EXPECT_EQ(sona::PointsLog2(256), 8);
  EXPECT_EQ(sona::PointsLog2(65536), 16);
}

// Choices 0 to 2 divide half the rate by 1, 2 and 4 and drop the fraction, so 5512 must be
// recognised although the exact value is 5512.5. Any other frequency is choice 3. A frequency or
// ratio of 0 falls back to the full range.
TEST(SonaArithmetic, ZoomFrequenciesChoiceAndRatio) {
  EXPECT_EQ(sona::ZoomFrequency(22050, 0), 11025);
  EXPECT_EQ(sona::ZoomFrequency(22050, 1), 5512);
  EXPECT_EQ(sona::ZoomFrequency(22050, 2), 2756);
  EXPECT_EQ(sona::ZoomChoice(22050, 5512), 1);
  EXPECT_EQ(sona::ZoomChoice(22050, 3000), 3);
  EXPECT_FLOAT_EQ(sona::ZoomRatio(22050, 3000), 3.675f);
  EXPECT_FLOAT_EQ(sona::ZoomRatio(22050, 0), 1.0f);
  EXPECT_EQ(sona::HighestFrequency(22050, 3.675f), 3000);
  EXPECT_EQ(sona::HighestFrequency(22050, 0), 11025);
}

TEST(SonaSettingsProfile, TheRecordReadsEveryKeyAsCLocaleText) {
  LibRegistry registry("Kalimo");
  SonaSettings settings;
  // 3 and 40 are not the built-in values, so they show that reading replaces what the record held.
  settings.windowMs = 3;
  settings.colorCount = 40;
  sona::ReadSonaSettings(registry, settings);
  EXPECT_FLOAT_EQ(settings.windowMs, 8.0f);
  EXPECT_EQ(settings.colorCount, 12);
  EXPECT_STREQ(registry.GetProfileString("PercentOverlap", "x"), "75.000000") << "written as C-locale %f text";
  EXPECT_EQ(registry.GetProfileInt("OrderLPC", 0), 14);
  registry.WriteProfileFloat("ZoomRatio", 2.5f);
  registry.WriteProfileInt("ColorType", 1);
  sona::ReadSonaSettings(registry, settings);
  EXPECT_FLOAT_EQ(settings.zoomRatio, 2.5f);
  EXPECT_EQ(settings.colorType, 1);
  // No fixture restores the profile here, so the test writes the built-in zoom and colour type
  // back for the tests that follow.
  registry.WriteProfileFloat("ZoomRatio", 1.0f);
  registry.WriteProfileInt("ColorType", 0);
}

}  // namespace
