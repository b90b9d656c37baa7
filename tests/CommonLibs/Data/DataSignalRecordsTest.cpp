/*
 * Checks the records around a signal's samples: the table of channel types, the signal and
 * acquisition descriptors, the info texts, and the conversions between index, time, code and
 * physical value. Apart from the static type lookups, the tests fill a fresh DataSignal and read
 * back what was stored.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataSignal.h"

namespace {

TEST(ChannelTypeTableTest, LooksUpNamesUnitsAndDefaults) {
  EXPECT_EQ(ChannelTypeTable::kRowCount, 26);
  EXPECT_STREQ(DataSignal::GetTypeName(FourCC("eggw")), "EGG closed quotient");
  EXPECT_STREQ(DataSignal::GetTypeName(FourCC("wf0 ")), "");
  EXPECT_STREQ(DataSignal::GetTypeUnit(FourCC("oaf ")), "dm3/s");
  float lo = -5, hi = -5;
  EXPECT_STREQ(DataSignal::GetTypeDefaults(FourCC("f0  "), &lo, &hi), "Hz");
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 2000.0f);
  lo = hi = -5;
  // For an unknown type the unit is a question mark and the caller's limits stay as they were,
  // whereas GetTypeName answers with an empty text.
  EXPECT_STREQ(DataSignal::GetTypeDefaults(FourCC("wf0 "), &lo, &hi), "?");
  EXPECT_EQ(lo, -5.0f);
  EXPECT_EQ(hi, -5.0f);
}

TEST(SignalRecordsTest, SetDescriptorSplitsTheRangeIntoIntegerAndMillionths) {
  struct Case {
    double range;
    LONG integer;
    DWORD micros;
  } cases[] = {{2.5, 2, 500000}, {0.0001, 0, 100}, {0.3, 0, 299999}, {100, 100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    DataSignal signal;
    signal.SetDescriptor(FourCC("wave"), c.range, nullptr, nullptr, 0, 32767);
    // The fraction is cut to whole millionths, not rounded, which is why 0.3 is stored as 299999.
    EXPECT_EQ(signal.GetDescriptor().rangeInteger, c.integer);
    EXPECT_EQ(signal.GetDescriptor().rangeMicros, c.micros);
  }
  DataSignal intensity;
  intensity.SetDescriptor(FourCC("int "), 120, nullptr, nullptr, 0, 32767);
  EXPECT_STREQ(intensity.GetUnit(), "dB");
  EXPECT_STREQ(intensity.GetDescriptor().name, "Intensity RMS");
  EXPECT_EQ(intensity.GetDescriptor().size, 128u);
}

TEST(SignalRecordsTest, AcquisitionDescriptorFillsConverterCodesForKnownWidths) {
  DataSignal signal;
  signal.SetAcqDescriptor(1, 0, 2, 1000, 10000, 12);
  AcqDescriptor acq;
  ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
  EXPECT_EQ(acq.largestCode, 4095);
  EXPECT_EQ(acq.smallestCode, 0);
  EXPECT_EQ(acq.zeroCode, 2047);
  // A width of 10 changes the stored bit count, while the converter codes are still those the
  // 12-bit call filled in.
  signal.SetAcqDescriptor(1, 0, 2, 1000, 10000, 10);
  ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
  EXPECT_EQ(acq.bitsPerSample, 10);
  EXPECT_EQ(acq.largestCode, 4095);
  EXPECT_EQ(acq.zeroCode, 2047);
}

TEST(SignalRecordsTest, InfoTextsAreCutToTheirFieldAndTheDateSplits) {
  DataSignal signal;
  const std::string longName(200, 'n');
  signal.SetInfo(longName.c_str(), "[comment]");
  EXPECT_EQ(std::strlen(signal.GetInfoName()), 79u);
  EXPECT_STREQ(signal.GetInfoComment(), "[comment]");
  int y = 0, m = 0, d = 0;
  EXPECT_EQ(signal.GetCreationDate(&y, &m, &d), 1);
  EXPECT_GE(y, 2024);
  EXPECT_GE(m, 1);
  EXPECT_GE(d, 1);
}

TEST(DataSignalTest, SamplesAndConversions) {
  DataSignal signal;
  EXPECT_FALSE(signal.IsValid());
  const short samples[] = {0, 16384, -32768, 32767};
  ASSERT_EQ(signal.InitSamples(22050, 4, samples), 1);
  EXPECT_TRUE(signal.IsValid());
  // 10 ms at 22050 Hz is 220.5 samples, rounded up to 221, while ValueToCode cuts 0.5 x 32767 =
  // 16383.5 down to 16383.
  EXPECT_EQ(signal.MsToIndex(10.0f), 221u);
  EXPECT_NEAR(signal.IndexToMs(221), 10.0227f, 1e-4);
  EXPECT_NEAR(signal.CodeToValue(16384), 0.50002f, 1e-5);
  EXPECT_EQ(signal.ValueToCode(0.5f), 16383);
  short lo = 0, hi = 0;
  signal.GetCodeRange(&lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
}

}  // namespace
