// The signal base class's repairs of a stretch: hold, straight line and two half-parabolas, on
// small arrays whose results are worked out by hand, with the stretches each refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSignalBase.h"
#include "EditorFiles.h"

using chunkel::DataSignalBase;
using chunkel::test::SamplesOf;

namespace {

// Lets one table hold cases for three different methods; the loop picks the method from the row,
// so a new repair needs a value here and a branch in Apply.
enum class Repair { kHold, kLinear, kParabolic };

// Passes back the repair's own return value: 1 when the stretch was filled, 0 when it was refused.
int Apply(DataSignalBase& signal, Repair repair, DWORD start, DWORD end) {
  switch (repair) {
    case Repair::kHold: return signal.HoldFill(start, end);
    case Repair::kLinear: return signal.InterpolateLinear(start, end);
    case Repair::kParabolic: return signal.InterpolateParabolic(start, end);
  }
  // Reached only by a value outside the enum. -1 equals neither result used in the tables, so such
  // a row fails instead of passing as a refusal.
  return -1;
}

TEST(DataSignalBaseRepairTest, EachRepairGivesItsWorkedResultOrRefusesTheStretch) {
  struct Case {
    const char* name;
    Repair repair;
    std::vector<short> samples;
    DWORD start;
    // The bound means different things. Hold fills start + 1 up to end - 1 and never reads end, so
    // end may equal the count of 6. The line and the parabolas read the sample at end as their
    // target, so there end must stay below the count.
    DWORD end;
    std::vector<short> expected;  // the samples unchanged when refused
    int result;
  } cases[] = {
      {"hold over the inside", Repair::kHold, {1, 2, 3, 4, 5, 6}, 1, 4, {1, 2, 2, 2, 5, 6}, 1},
      {"hold up to the count", Repair::kHold, {1, 2, 3, 4, 5, 6}, 2, 6, {1, 2, 3, 3, 3, 3}, 1},
      {"hold past the count", Repair::kHold, {1, 2, 3, 4, 5, 6}, 3, 7, {1, 2, 3, 4, 5, 6}, 0},
      {"hold of a stretch of 1", Repair::kHold, {1, 2, 3, 4, 5, 6}, 2, 3, {1, 2, 3, 4, 5, 6}, 0},
      {"hold of a reversed stretch", Repair::kHold, {1, 2, 3, 4, 5, 6}, 4, 1, {1, 2, 3, 4, 5, 6}, 0},
      {"line up", Repair::kLinear, {0, 9, 9, 9, 100, 7}, 0, 4, {0, 25, 50, 75, 100, 7}, 1},
      // The exact values -125, -150, -175: rounding holds below zero as above it.
      {"line down below zero", Repair::kLinear, {-100, 0, 0, 0, -200}, 0, 4, {-100, -125, -150, -175, -200}, 1},
      {"line to the nearest sample", Repair::kLinear, {0, 5, 5, 1}, 0, 3, {0, 0, 1, 1}, 1},
      {"line reading past the count", Repair::kLinear, {0, 5, 5, 1}, 0, 4, {0, 5, 5, 1}, 0},
      {"line of a stretch of 1", Repair::kLinear, {0, 5, 5, 1}, 1, 2, {0, 5, 5, 1}, 0},
      // Halves: 0 + 1 * 100 / (2 * 4) = 12.5 and 100 + 1 * 100 / (4 * -2) = 87.5 go up.
      {"parabolas, even stretch", Repair::kParabolic, {0, 9, 9, 9, 100}, 0, 4, {0, 13, 50, 88, 100}, 1},
      {"parabolas going down", Repair::kParabolic, {0, 9, 9, 9, -100}, 0, 4, {0, -12, -50, -87, -100}, 1},
      // Midpoint 2: 1 * 100 / (2 * 5) = 10, 4 * 100 / 10 = 40, then 100 - 4 * 100 / 15 and
      // 100 - 100 / 15.
      {"parabolas, odd stretch", Repair::kParabolic, {7, 0, 9, 9, 9, 9, 100}, 1, 6, {7, 0, 10, 40, 73, 93, 100}, 1},
      {"parabolas reading past the count", Repair::kParabolic, {0, 9, 9, 9, 100}, 0, 5, {0, 9, 9, 9, 100}, 0},
      {"parabolas of a stretch of 1", Repair::kParabolic, {0, 9, 9, 9, 100}, 3, 4, {0, 9, 9, 9, 100}, 0},
  };
  // The signal is built anew for each row, so one repair can't feed the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSignalBase signal;
    ASSERT_EQ(signal.SetSamples(8000, static_cast<DWORD>(c.samples.size()), c.samples.data()), 1);
    EXPECT_EQ(Apply(signal, c.repair, c.start, c.end), c.result);
    // Compares the whole array: samples outside the stretch must survive a repair, and a refused
    // call must leave no partial fill.
    EXPECT_EQ(SamplesOf(signal), c.expected);
  }
}

// The outer samples 10 and 16 become the extremes once the spike at indexes 2 and 3 is replaced by
// values between its neighbours 12 and 14.
TEST(DataSignalBaseRepairTest, ARepairedSignalMeasuresItsNewExtremes) {
  const std::vector<short> spike = {10, 12, 30000, -30000, 14, 16};
  for (Repair repair : {Repair::kHold, Repair::kLinear, Repair::kParabolic}) {
    DataSignalBase signal;
    ASSERT_EQ(signal.SetSamples(8000, static_cast<DWORD>(spike.size()), spike.data()), 1);
    short low = 0, high = 0;
    // Measuring before the repair matters: if the signal kept these extremes and the repair did
    // not renew them, the second call would still give 30000.
    signal.GetExtremes(&low, &high);
    ASSERT_EQ(high, 30000);
    ASSERT_EQ(Apply(signal, repair, 1, 4), 1);
    signal.GetExtremes(&low, &high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 16);
  }
}

}  // namespace
