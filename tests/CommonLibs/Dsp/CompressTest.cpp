/*
 * Pins a piecewise-linear sample curve bent at two knees, by exact outputs, and the knee positions
 * its constructor refuses.
 */
#include <gtest/gtest.h>

#include "DspCompress.h"

namespace {

TEST(Compressor, DetectorKneesMapSamplesAsTuned) {
  const cCompressor c(32, 10, 5000, 25000);
  ASSERT_EQ(c.IsNotValid(), 0);
  struct Case { short in, out; };
  // Between the knees the slope is 24990 / 4968, about 5.03: 33 lands on 15.03 and must give 16.
  // Signs are not mirrored: 3 gives 1, -3 gives 0.
  for (const Case k : {Case{0, 0}, Case{32, 10}, Case{33, 16}, Case{5000, 25001}, Case{5001, 25000},
                       Case{32767, 32767}, Case{3, 1}, Case{-3, 0}, Case{-32, -10}, Case{-5000, -24999},
                       Case{-32768, -32766}, Case{1000, 4880}}) {
    EXPECT_EQ(c.Compress(k.in), k.out) << k.in;
  }
}

TEST(Compressor, KneesOutsideTheOpenRangeAreRefused) {
  struct Case { short x1, y1, x2, y2; int notValid; };
  // Each refused row breaks one rule: x1 not below x2, y1 above y2, or a coordinate at 0 or 32767.
  for (const Case k : {Case{32, 10, 5000, 25000, 0}, Case{100, 10, 100, 25000, 1}, Case{32, 10, 5000, 32767, 1},
                       Case{0, 10, 5000, 25000, 1}, Case{32, 0, 5000, 25000, 1}, Case{5000, 10, 32, 25000, 1},
                       Case{32, 25000, 5000, 10, 1}, Case{32, 10, 32767, 25000, 1}}) {
    EXPECT_EQ(cCompressor(k.x1, k.y1, k.x2, k.y2).IsNotValid(), k.notValid)
        << k.x1 << " " << k.y1 << " " << k.x2 << " " << k.y2;
  }
}

}  // namespace
