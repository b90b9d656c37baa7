/*
 * Checks that a track header decodes field by field from its stored bytes and encodes back to the
 * same bytes.
 */
#include "TapeTrackHeader.h"

#include <gtest/gtest.h>

namespace {

TEST(TapeTrackHeaderTest, GoldenBytesBothWays) {
  // The fields are little-endian: A8 61 00 00 is 0x61A8, or 25000, and E4 07 is 0x07E4, or 2020.
  const std::vector<BYTE> golden = {0xA8, 0x61, 0x00, 0x00, 0xE4, 0x07, 0x03, 0x00, 0x02, 0x00, 0x11, 0x00,
                                    0x09, 0x00, 0x29, 0x00, 0x05, 0x00, 0xFA, 0x00};
  torvi::TapeTrackHeader header;
  ASSERT_TRUE(torvi::DecodeRecord(golden.data(), golden.size(), header));
  EXPECT_EQ(header.rate, 25000);
  EXPECT_EQ(header.start.wYear, 2020);
  EXPECT_EQ(header.start.wMonth, 3);
  EXPECT_EQ(header.start.wDayOfWeek, 2);
  EXPECT_EQ(header.start.wDay, 17);
  EXPECT_EQ(header.start.wHour, 9);
  EXPECT_EQ(header.start.wMinute, 41);
  EXPECT_EQ(header.start.wSecond, 5);
  EXPECT_EQ(header.start.wMilliseconds, 250);
  std::vector<BYTE> out;
  torvi::EncodeRecord(header, out);
  EXPECT_EQ(out, golden);

  torvi::TapeTrackHeader untouched;
  // One byte short of the 20 is refused, and rate stays 0.
  EXPECT_FALSE(torvi::DecodeRecord(golden.data(), 19, untouched));
  EXPECT_EQ(untouched.rate, 0);
}

}  // namespace
