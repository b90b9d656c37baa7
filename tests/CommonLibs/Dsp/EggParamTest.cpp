/*
 * Checks the closed quotient measured on electroglottograph (EGG) signals against synthetic ones
 * whose closing and opening instants are known. A test builds samples and a period table, wraps
 * the samples in a DataSignal, constructs cEggParam from both and calls ComputeClosedQuotient with
 * a level before it reads the results from GetCycles. Other tests feed broken periods, bad levels
 * and refused arguments, or let the constructor find the periods itself. The signal is handed over
 * as a raw pointer, so each test keeps its owner alive while the analyser is in use. The last test
 * calls the crossing and minimum searches directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "DataSignal.h"
#include "DspEggParam.h"
#include "SyntheticEgg.h"
#include "SyntheticVoice.h"
#include "Trace.h"

namespace {

using torvi::test::EggClosure;
using torvi::test::PiecewiseEgg;
using torvi::test::PiecewiseEggShape;

constexpr int kRate = 44100;
// One sample lasts about 0.0227 ms at this rate; the tolerances on instants are multiples of it.
constexpr double kSampleMs = 1000.0 / kRate;

std::unique_ptr<DataSignal> EggSignal(const std::vector<short>& samples, int rate = kRate) {
  auto egg = std::make_unique<DataSignal>();
  egg->InitSamples(static_cast<unsigned>(rate), static_cast<unsigned>(samples.size()), samples.data());
  return egg;
}

// 220 Hz cycles with the glottal timing (and jitter) of the voice generator.
PiecewiseEgg MakeEgg(double jitterPercent, double noiseDb, std::uint32_t seed = 7, double f0 = 220) {
  // Only the closure instants and the length, 50 + 400 + 50 = 500 ms, are taken from the voice.
  // The waveform is drawn anew from those instants, so the true crossing at a given level can be
  // computed for each cycle.
  torvi::test::VoiceSettings s;
  s.sampleRate = kRate;
  s.silenceBeforeMs = 50;
  s.voicedMs = 400;
  s.silenceAfterMs = 50;
  s.f0Hz = s.f0EndHz = f0;
  s.jitterPercent = jitterPercent;
  s.seed = seed;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(s);
  PiecewiseEggShape shape;
  shape.noiseDb = noiseDb;
  shape.seed = seed + 1;
  return torvi::test::MakePiecewiseEgg(torvi::test::ClosuresOf(voice), shape, kRate, voice.egg.size());
}

// Closures every `periodMs` from 20 ms to the end.
std::vector<EggClosure> RegularClosures(double periodMs, double durationMs) {
  // The strict comparison keeps each cycle's end before the end of the signal: with 10 ms in 400
  // ms, closures run from 20 to 380 ms, 37 in all.
  std::vector<EggClosure> closures;
  for (double t = 20; t + periodMs < durationMs; t += periodMs) closures.push_back({t, periodMs, 1.0});
  return closures;
}

TEST(EggParam, ClosedQuotientOfEveryInnerCycleAtEachLevel) {
  struct Case { double jitter, noiseDb, cqTolerance, instantTolerance; };
  for (const Case c : {Case{0, 200, 0.01, kSampleMs}, Case{1.0, 40, 0.02, 3 * kSampleMs}}) {
    const PiecewiseEgg egg = MakeEgg(c.jitter, c.noiseDb);
    auto signal = EggSignal(egg.samples);
    cEggParam param(signal.get(), static_cast<int>(egg.periods.size()), egg.periods.data());
    ASSERT_EQ(param.IsNotValid(), 0);
    ASSERT_EQ(param.GetCycleCount(), egg.periods.size());
    // About 88 cycles fit into 400 ms at 220 Hz; this guard keeps the loops below from passing on
    // an almost empty table.
    ASSERT_GT(egg.periods.size(), 50u);
    // The same object is measured at three levels in turn, so each pass must replace the records
    // of the one before.
    for (const float level : {0.2f, 0.35f, 0.5f}) {
      ASSERT_EQ(param.ComputeClosedQuotient(level), 0);
      const EggCycle* cycles = param.GetCycles();
      // The first and last cycles are left out because a measurement needs a neighbour on both
      // sides.
      for (std::size_t j = 1; j + 1 < egg.periods.size(); ++j) {
        const torvi::test::EggCycleTruth truth = egg.TruthAt(j, level);
        ASSERT_NEAR(cycles[j].closedQuotient, truth.closedQuotient, c.cqTolerance)
            << "jitter " << c.jitter << " level " << level << " cycle " << j;
        // Instants are compared only without noise; with noise the quotient alone is held to a
        // tolerance.
        if (c.noiseDb >= 200) {
          EXPECT_NEAR(cycles[j].closing, truth.closingMs, c.instantTolerance) << j;
          EXPECT_NEAR(cycles[j].opening, truth.openingMs, c.instantTolerance) << j;
          EXPECT_NEAR(cycles[j].nextClosing, truth.nextClosingMs, c.instantTolerance) << j;
        }
        // Times and F0 are carried over from the period table unchanged, so exact equality is
        // required.
        EXPECT_EQ(cycles[j].start, egg.periods[j].start);
        EXPECT_EQ(cycles[j].end, egg.periods[j].end);
        EXPECT_EQ(cycles[j].f0, egg.periods[j].f0);
      }
    }
  }
}

TEST(EggParam, EdgeCyclesAndUnvoicedNeighboursAreNotMeasured) {
  const PiecewiseEgg egg = MakeEgg(0, 200);
  auto signal = EggSignal(egg.samples);
  std::vector<PitchPeriod> periods = egg.periods;
  periods[5].f0 = 0;    // unvoiced: 5 and its successor 6
  // 25 Hz is below even 27 Hz, the lowest limit a period table leads to.
  periods[10].f0 = 25;  // below the F0 minimum: 10 and 11
  cEggParam param(signal.get(), static_cast<int>(periods.size()), periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
  const EggCycle* cycles = param.GetCycles();
  const std::size_t last = periods.size() - 1;
  for (std::size_t j = 0; j <= last; ++j) {
    const bool measured = j != 0 && j != last && j != 5 && j != 6 && j != 10 && j != 11;
    EXPECT_EQ(cycles[j].closedQuotient > 0, measured) << j;
    // An unmeasured cycle must hold zeros in all its results, so a reader can tell it by a closed
    // quotient of 0.
    if (!measured) {
      EXPECT_EQ(cycles[j].closing, 0.0f);
      EXPECT_EQ(cycles[j].opening, 0.0f);
      EXPECT_EQ(cycles[j].nextClosing, 0.0f);
    }
  }

  // With two periods each one is an edge, so the pass succeeds but measures nothing.
  cEggParam two(signal.get(), 2, egg.periods.data() + 10);
  ASSERT_EQ(two.ComputeClosedQuotient(0.35f), 0);
  EXPECT_EQ(two.GetCycles()[0].closedQuotient, 0.0f);
  EXPECT_EQ(two.GetCycles()[1].closedQuotient, 0.0f);
}

TEST(EggParam, LevelsAreRefusedOrReplaceThePreviousPass) {
  const PiecewiseEgg egg = MakeEgg(1.0, 40);
  auto signal = EggSignal(egg.samples);
  const int n = static_cast<int>(egg.periods.size());
  cEggParam param(signal.get(), n, egg.periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.2f), 0);
  // A copy is needed as the reference, since comparing the table with itself could not reveal a
  // change.
  const std::vector<EggCycle> atLow(param.GetCycles(), param.GetCycles() + n);
  // The level must lie strictly between 0 and 1, so both ends are refused, as is NaN. A refused
  // call returns -1 and leaves the previous results byte for byte.
  for (const float bad : {0.0f, 1.0f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    torvi::TraceCapture capture;
    EXPECT_EQ(param.ComputeClosedQuotient(bad), -1) << bad;
    EXPECT_TRUE(capture.Contains("ComputeClosedQuotient : Bad threshold"));
    EXPECT_EQ(std::memcmp(param.GetCycles(), atLow.data(), n * sizeof(EggCycle)), 0) << bad;
  }
  ASSERT_EQ(param.ComputeClosedQuotient(0.5f), 0);
  // A new object that has seen only level 0.5 serves as the reference: equal bytes show that
  // nothing of the pass at 0.2 remains.
  cEggParam fresh(signal.get(), n, egg.periods.data());
  ASSERT_EQ(fresh.ComputeClosedQuotient(0.5f), 0);
  EXPECT_EQ(std::memcmp(param.GetCycles(), fresh.GetCycles(), n * sizeof(EggCycle)), 0);
}

TEST(EggParam, APeriodLongerThanTheLongestAcceptedOneIsRejected) {
  // 10 ms cycles whose table says 220 Hz: the crossings exist but t3 - t1 exceeds the period of
  // 0.9 x 220 Hz.
  const auto closures = RegularClosures(10.0, 400.0);
  const PiecewiseEgg egg = torvi::test::MakePiecewiseEgg(closures, {}, kRate, 400 * kRate / 1000);
  auto signal = EggSignal(egg.samples);
  std::vector<PitchPeriod> claimed = egg.periods;
  // At 220 Hz the longest accepted period is 1 / 198 s = 5.05 ms, so the real 10 ms cycles are too
  // long. The untouched table describes the same samples and must still be measured.
  for (PitchPeriod& p : claimed) p.f0 = 220;
  cEggParam wrong(signal.get(), static_cast<int>(claimed.size()), claimed.data());
  ASSERT_EQ(wrong.ComputeClosedQuotient(0.35f), 0);
  cEggParam right(signal.get(), static_cast<int>(egg.periods.size()), egg.periods.data());
  ASSERT_EQ(right.ComputeClosedQuotient(0.35f), 0);
  for (std::size_t j = 1; j + 1 < claimed.size(); ++j) {
    EXPECT_EQ(wrong.GetCycles()[j].closedQuotient, 0.0f) << j;
    EXPECT_NEAR(right.GetCycles()[j].closedQuotient, egg.TruthAt(j, 0.35).closedQuotient, 0.01) << j;
  }
}

TEST(EggParam, LimitsFromPeriodsAndRefusedConstructions) {
  const PiecewiseEgg egg = MakeEgg(0, 200);
  auto signal = EggSignal(egg.samples);
  std::vector<PitchPeriod> low = egg.periods;
  for (PitchPeriod& p : low) p.f0 = 20;
  cEggParam fromLow(signal.get(), static_cast<int>(low.size()), low.data());
  EXPECT_EQ(fromLow.IsNotValid(), 0);
  // With every F0 at 20 Hz the limits come out as 0.9 x 30 and 1.1 x 3000 Hz, instead of following
  // the table down to 18 Hz.
  EXPECT_FLOAT_EQ(fromLow.GetF0Minimum(), 27.0f);
  EXPECT_FLOAT_EQ(fromLow.GetF0Maximum(), 3300.0f);
  cEggParam fromVoiced(signal.get(), static_cast<int>(egg.periods.size()), egg.periods.data());
  // Here the limits follow the table: 10 percent either side of 220 Hz, that is 198 and 242 Hz.
  EXPECT_NEAR(fromVoiced.GetF0Minimum(), 0.9 * 220, 0.5);
  EXPECT_NEAR(fromVoiced.GetF0Maximum(), 1.1 * 220, 0.5);

  DataSignal empty;
  // Each case holds a function rather than an object, so that construction waits until a capture
  // is listening. The lambdas refer to local variables and must be called within this test.
  struct Case { const char* what; std::function<std::unique_ptr<cEggParam>()> make; const char* trace; };
  const Case cases[] = {
      {"null signal", [] { return std::make_unique<cEggParam>(nullptr, 50.0f, 1000.0f); }, "cEggParam : NULL Data Signal"},
      {"null signal, periods", [&] { return std::make_unique<cEggParam>(nullptr, 3, egg.periods.data()); },
       "cEggParam : NULL Data Signal"},
      {"F0 minimum below 30", [&] { return std::make_unique<cEggParam>(signal.get(), 20.0f, 1000.0f); },
       "cEggParam : bad pitch limits"},
      {"F0 maximum above 3000", [&] { return std::make_unique<cEggParam>(signal.get(), 50.0f, 4000.0f); },
       "cEggParam : bad pitch limits"},
      {"empty period table", [&] { return std::make_unique<cEggParam>(signal.get(), 0, egg.periods.data()); },
       "cEggParam : no pitch results available"},
      {"no period array", [&] { return std::make_unique<cEggParam>(signal.get(), 5, nullptr); },
       "cEggParam : no pitch results available"},
      {"signal without samples", [&] { return std::make_unique<cEggParam>(&empty, 50.0f, 1000.0f); },
       "cEggParam : corrupted Data Signal"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a message from an earlier case from satisfying this one.
    torvi::TraceCapture capture;
    const std::unique_ptr<cEggParam> param = c.make();
    EXPECT_EQ(param->IsNotValid(), 1) << c.what;
    // A refused construction still yields an object that can be queried: it reports no cycles and
    // a null table.
    EXPECT_EQ(param->GetCycleCount(), 0u) << c.what;
    EXPECT_EQ(param->GetCycles(), nullptr) << c.what;
    EXPECT_TRUE(capture.Contains(c.trace)) << c.what;
  }
}

TEST(EggParam, CyclesFromTheSignalsOwnPeriodsOrFromDetection) {
  torvi::test::VoiceSettings s = torvi::test::FemaleVoice();
  s.f0Hz = s.f0EndHz = 220;
  s.jitterPercent = 0.5;
  s.voicedMs = 800;
  s.seed = 3;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(s);
  auto signal = EggSignal(voice.egg, voice.sampleRate);

  cEggParam detected(signal.get(), 50.0f, 1000.0f);
  ASSERT_EQ(detected.IsNotValid(), 0);
  ASSERT_EQ(detected.ComputeClosedQuotient(0.35f), 0);
  // The marks fall on whole samples, so a single cycle may be off by a sample or two.
  const torvi::test::EggCycleAgreement agreement =
      torvi::test::CompareWithVoice(voice, detected.GetCycles(), detected.GetCycleCount());
  // Detection need not find every cycle, so the counts are checked as shares: at least nine tenths
  // of the expected cycles must be matched, and nine tenths of those must be measured.
  EXPECT_GE(agreement.inner, 0.9 * agreement.expected);
  EXPECT_LT(agreement.meanPercent, 1.0);
  EXPECT_GE(agreement.withinOnePercent, 0.9 * agreement.inner);
  EXPECT_LT(agreement.worstPercent, 2.0);
  EXPECT_GE(agreement.measured, 0.9 * agreement.inner);

  // A signal carrying periods is cut by them, not by a detection.
  const PiecewiseEgg egg = MakeEgg(0, 200);
  auto withPeriods = EggSignal(egg.samples);
  withPeriods->SetPitchPeriods(egg.periods.data(), static_cast<unsigned>(egg.periods.size()));
  // The same limits as for detection are passed, but the record count and a start time must match
  // the attached table exactly.
  cEggParam given(withPeriods.get(), 50.0f, 1000.0f);
  ASSERT_EQ(given.GetCycleCount(), egg.periods.size());
  EXPECT_EQ(given.GetCycles()[3].start, egg.periods[3].start);

  // A silent EGG gives no voiced cycle: a failure, not a table of unvoiced records.
  auto silent = EggSignal(std::vector<short>(kRate, 0));
  torvi::TraceCapture capture;
  cEggParam none(silent.get(), 50.0f, 1000.0f);
  EXPECT_EQ(none.IsNotValid(), 1);
  EXPECT_EQ(none.GetCycleCount(), 0u);
}

TEST(EggParam, OutsideOrBrokenPeriodTimesAreSkipped) {
  const PiecewiseEgg egg = MakeEgg(0, 200);
  auto signal = EggSignal(egg.samples);
  std::vector<PitchPeriod> periods = egg.periods;
  const float durationMs = static_cast<float>(egg.samples.size() * kSampleMs);
  const std::size_t n = periods.size();
  periods[n - 2].end = durationMs + 30;  // ends past the signal
  periods[n - 1].start = durationMs + 30;
  periods[n - 1].end = durationMs + 40;
  periods[7].start = -3;                    // 7 and its successor read from it
  // A bad end is checked on its own cycle only, whereas the bad starts at 7 and 30 must also blank
  // cycles 8 and 31, which look back at them.
  periods[20].end = std::numeric_limits<float>::quiet_NaN();
  periods[30].start = std::numeric_limits<float>::infinity();
  // These two records move the last position to n + 1, so the zeros at n - 1 and n cannot come
  // from the edge rule alone. A time of 1e30 ms is also far beyond what an integer sample index
  // can hold.
  periods.push_back({durationMs + 40, 1e30f, 220});
  periods.push_back({1e30f, 2e30f, 220});
  cEggParam param(signal.get(), static_cast<int>(periods.size()), periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
  const EggCycle* cycles = param.GetCycles();
  for (const std::size_t j : {n - 2, n - 1, std::size_t{7}, std::size_t{8}, std::size_t{20}, std::size_t{30},
                              std::size_t{31}, n}) {
    EXPECT_EQ(cycles[j].closedQuotient, 0.0f) << j;
  }
  // A cycle away from the damaged records must still be measured correctly.
  EXPECT_NEAR(cycles[12].closedQuotient, egg.TruthAt(12, 0.35).closedQuotient, 0.01);
}

TEST(EggParam, CrossingsAtTheStartOfTheirSearch) {
  struct Case { std::vector<short> x; int a, b; bool rising; float expected; };
  const Case cases[] = {
      // The first sample already beyond the level (the boundary sample lies below the minimum).
      {{100, 0, 0, 50}, 0, 3, true, 0.0f},
      {{0, 100, 100, 50}, 0, 3, false, 0.0f},
      // Two equal samples before the hit at the start: no division by their difference.
      {{10, 10, 0, 5}, 1, 3, true, 1.0f},
      {{10, 10, 20, 30}, 1, 3, false, 1.0f},
      // Nothing crosses: the end of the range.
      {{50, 50, 50}, 0, 2, true, 2.0f},
      {{50, 50, 50}, 0, 2, false, 2.0f},
      // An ordinary rise and fall interpolate.
      {{0, 0, 80, 200, 200}, 0, 4, true, 2.0f + 20.0f / 120.0f},
      {{200, 120, 0, 0, 0}, 0, 4, false, 1.0f + 20.0f / 120.0f},
  };
  // The fraction 0.5 puts the level halfway between minimum and maximum. For 0, 0, 80, 200, 200
  // that is 100, reached (100 - 80) / 120 of the way from index 2 to 3, hence 2.167.
  for (const Case& c : cases) {
    const float got = c.rising ? EggRisingCrossing(c.x.data(), c.a, c.b, 0.5f) : EggFallingCrossing(c.x.data(), c.a, c.b, 0.5f);
    EXPECT_FLOAT_EQ(got, c.expected) << c.x[0] << " " << c.rising;
  }
  // Equal minima give the first one, index 1 of 5, 3, 3, 4. A range holding nothing but 32767
  // gives 1, and an empty range gives its start without reading through the pointer.
  EXPECT_EQ(EggMinimumIndex(std::vector<short>{5, 3, 3, 4}.data(), 0, 4), 1);
  EXPECT_EQ(EggMinimumIndex(std::vector<short>{32767, 32767}.data(), 0, 2), 1);
  EXPECT_EQ(EggMinimumIndex(nullptr, 6, 6), 6);

  // A falling signal whose first cycle starts at sample 0: every search starts on a crossing.
  std::vector<short> falling(2000);
  // The ramp runs from 20000 down to -19980, so it stays within a short.
  for (std::size_t i = 0; i < falling.size(); ++i) falling[i] = static_cast<short>(20000 - 20 * static_cast<int>(i));
  auto signal = EggSignal(falling);
  std::vector<PitchPeriod> periods;
  // Eight periods of 5 ms cover 40 ms of the 45 ms signal, so no cycle is skipped for lying
  // outside it.
  for (int k = 0; k < 8; ++k) periods.push_back({static_cast<float>(k * 5.0), static_cast<float>((k + 1) * 5.0), 200});
  cEggParam param(signal.get(), static_cast<int>(periods.size()), periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
  for (unsigned j = 0; j < param.GetCycleCount(); ++j) {
    // No exact value is expected here, only a quotient from 0 to 1; a NaN from a division by zero
    // would fail both comparisons.
    EXPECT_GE(param.GetCycles()[j].closedQuotient, 0.0f);
    EXPECT_LE(param.GetCycles()[j].closedQuotient, 1.0f);
  }
}

}  // namespace
