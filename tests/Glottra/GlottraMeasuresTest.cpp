/*
 * Checks the measuring functions on generated signals, without the application. The path is the
 * program's own: periods are found on the EGG, cEggParam turns them into cycles with a closed
 * quotient at a level, and ClosingEdgePeriods turns the cycles into periods for the jitter
 * measures. Each stage is compared with the cycles the signal was generated from. The last tests
 * check the F0 and closed quotient signals that carry these records, including their null result
 * for empty input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataF0Signal.h"
#include "DataSignal.h"
#include "DspEggParam.h"
#include "DspPitchJit.h"
#include "EggRecording.h"
#include "GlottraMeasures.h"
#include "SyntheticEgg.h"
#include "SyntheticVoice.h"
#include "TestHome.h"
#include "VoiceCycleRecords.h"

namespace {

using torvi::test::SyntheticVoice;

// A steady voice, since the start and end F0 are equal. 800 ms at 220 Hz hold about 176 cycles,
// enough for the shares of 90 % asked for below.
torvi::test::VoiceSettings Voice220(double jitter, std::uint32_t seed) {
  torvi::test::VoiceSettings s = torvi::test::FemaleVoice();
  s.f0Hz = s.f0EndHz = 220;
  s.jitterPercent = jitter;
  s.voicedMs = 800;
  s.seed = seed;
  return s;
}

std::unique_ptr<DataSignal> EggOf(const SyntheticVoice& voice) {
  auto egg = std::make_unique<DataSignal>();
  egg->InitSamples(static_cast<unsigned>(voice.sampleRate), static_cast<unsigned>(voice.egg.size()), voice.egg.data());
  egg->SetDescriptor(FourCC("glo "), 1.0, nullptr, nullptr, 0, 32767);
  // The first and third values come back as recorderWord1 3 and channels 2 in the test of the F0
  // signal, which checks that the descriptor is passed on.
  egg->SetAcqDescriptor(3, 4, 2, static_cast<LONG>(voice.egg.size()), voice.sampleRate, 16);
  return egg;
}

// An F0 track holding the given values one after the other, each for `msEach`.
std::unique_ptr<DataSignal> F0Track(const std::vector<float>& values, float msEach) {
  std::vector<PitchPeriod> periods;
  float t = 0;
  for (const float v : values) {
    // Each record starts where the last one ended, so the track has no gaps. With 500 ms each,
    // {200, 300} gives 200 Hz from 0 to 500 ms and 300 Hz from 500 to 1000 ms.
    periods.push_back({t, t + msEach, v});
    t += msEach;
  }
  return F0SignalFromPeriods(periods.data(), static_cast<int>(periods.size()), 10000, t);
}

// Both limits follow from the mean a and the deviation s of the track. In these cases the low cut
// lies above a by the larger of 0.2 a and 2 s: for 200 and 300 Hz that is max(50, 100), so 350.
// The second limit comes out 10 % above the highest value, 1.1 * 300 = 330.
TEST(GlottraF0, LimitsOfTheDetectorFollowAnExistingF0Signal) {
  struct Case { const char* what; std::vector<float> values; float lowCut, f0Max; };
  const Case cases[] = {
      {"constant 200 Hz", {200, 200}, 240, 220},            // c = a + 0.2 a
      {"two levels", {200, 300}, 350, 330},                 // a 250, s 50: c = a + 2 s
      {"low voice", {60, 60}, 100, 100},                    // nothing in (100, 1000): both at 100
      {"high voice", {500, 700}, 800, 770},                 // a 600, s 100: c = a + 2 s
  };
  float c = 0, m = 0;
  // Without an F0 signal both limits are 500 Hz.
  EggF0Limits(nullptr, &c, &m);
  EXPECT_EQ(c, 500.0f);
  EXPECT_EQ(m, 500.0f);
  for (const Case& k : cases) {
    const auto f0 = F0Track(k.values, 500);
    EggF0Limits(f0.get(), &c, &m);
    EXPECT_NEAR(c, k.lowCut, 0.5) << k.what;
    EXPECT_NEAR(m, k.f0Max, 0.5) << k.what;
  }
}

TEST(GlottraF0, PeriodsOfTheEggFollowItsCyclesAndGiveClosedQuotients) {
  const SyntheticVoice voice = torvi::test::MakeSyntheticVoice(Voice220(0.5, 11));
  const auto egg = EggOf(voice);
  const std::vector<PitchPeriod> realised = torvi::test::RealisedCycleRecords(voice);
  const auto speechF0 = F0SignalFromPeriods(realised.data(), static_cast<int>(realised.size()),
                                            static_cast<unsigned>(voice.sampleRate), static_cast<float>(voice.DurationMs()));
  // The search is run without an F0 signal and with the true one. The latter changes the
  // detector's limits, and the cycles must be found either way.
  const std::vector<const DataSignal*> existingF0 = {nullptr, speechF0.get()};
  for (const DataSignal* existing : existingF0) {
    std::vector<PitchPeriod> periods;
    ASSERT_EQ(ComputeEggF0Periods(*egg, existing, &periods), 0);
    // The periods are declared before param and so outlive it.
    cEggParam param(egg.get(), static_cast<int>(periods.size()), periods.data());
    ASSERT_EQ(param.IsNotValid(), 0);
    ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
    const torvi::test::EggCycleAgreement a = torvi::test::CompareWithVoice(voice, param.GetCycles(), param.GetCycleCount());
    const char* which = existing ? "with an F0 signal" : "alone";
    // Three shares are checked in turn: enough of the expected cycles were found, enough of those
    // found agree within 1 %, and enough of them have a closed quotient. The mean error alone
    // could look good on a handful of cycles.
    EXPECT_GE(a.inner, 0.9 * a.expected) << which;
    EXPECT_LT(a.meanPercent, 1.0) << which;
    EXPECT_GE(a.withinOnePercent, 0.9 * a.inner) << which;
    EXPECT_GE(a.measured, 0.9 * a.inner) << which;
  }

  // No voiced cycle on a flat EGG: a failure, and the previous periods are gone.
  SyntheticVoice flat = voice;
  std::fill(flat.egg.begin(), flat.egg.end(), std::int16_t{0});
  // Three leftover records, so that an empty vector afterwards shows the function cleared it.
  std::vector<PitchPeriod> periods(3);
  EXPECT_EQ(ComputeEggF0Periods(*EggOf(flat), nullptr, &periods), -1);
  EXPECT_TRUE(periods.empty());
}

// Periods that alternate long and short repeat exactly only after two of them; the EGG's cycles
// are read at their own F0 (1 to 3 %, 130 and 210 Hz), the mean F0 of the voiced records within 1 %.
TEST(GlottraF0, AlternatingPeriodsAreReadAtTheirF0) {
  for (const double alternation : {1.0, 2.0, 3.0}) {
    for (const double f0 : {130.0, 210.0}) {
      torvi::test::VoiceSettings s = f0 < 180 ? torvi::test::MaleVoice() : torvi::test::FemaleVoice();
      s.f0Hz = s.f0EndHz = f0;
      s.alternationPercent = alternation;
      s.voicedMs = 1000;
      // Gives each combination its own seed: 1 % at 130 Hz has 70 + 10 + 13 = 93, 3 % at 210 Hz
      // has 70 + 30 + 21 = 121.
      s.seed = static_cast<std::uint32_t>(70 + 10 * alternation + f0 / 10);
      const SyntheticVoice voice = torvi::test::MakeSyntheticVoice(s);
      std::vector<PitchPeriod> periods;
      ASSERT_EQ(ComputeEggF0Periods(*EggOf(voice), nullptr, &periods), 0);
      double sum = 0, truth = 0;
      int n = 0, cycles = 0;
      for (const PitchPeriod& p : periods) {
        // Unvoiced and empty records carry no F0 and would pull the mean down.
        if (p.f0 <= 0 || p.end <= p.start) continue;
        sum += p.f0;
        ++n;
      }
      for (const torvi::test::GlottalCycle& c : voice.cycles) {
        truth += c.f0Hz;
        ++cycles;
      }
      ASSERT_GT(n, 0);
      truth /= cycles;
      // Reading two alternating periods as one would halve the result, 65 Hz instead of 130, far
      // outside the 1 %.
      EXPECT_NEAR(sum / n, truth, 0.01 * truth) << alternation << " % at " << f0 << " Hz";
    }
  }
}

// Noise on the EGG moves a cycle's largest sample along its flat contact phase; the closing edge
// it leaves in place. Sustained vowels at 150 Hz with 0.5 to 2 % noise (RMS, of the contact
// amplitude), contact phases of 1.5 and 3 ms: the jitter factor of the zone within 0.3 point.
TEST(GlottraJitter, NoiseOnTheEggLeavesTheJitterOfTheClosingEdges) {
  // Counts up before use, so the 18 combinations run with the seeds 21 to 38, each for both the
  // noise and the voice.
  int seed = 20;
  for (double noisePercent : {0.5, 1.0, 2.0}) {
    for (double jitter : {0.0, 0.6, 1.2}) {
      for (double plateauMs : {1.5, 3.0}) {
        ++seed;
        SCOPED_TRACE(testing::Message() << noisePercent << " % noise, jitter " << jitter << " %, contact " << plateauMs
                                        << " ms, seed " << seed);
        torvi::test::PiecewiseEggShape shape;
        shape.plateauMs = plateauMs;
        // Turns the percentage into a level in dB below the contact amplitude: 0.5 % gives about
        // 46 dB, 1 % gives 40 and 2 % about 34.
        shape.noiseDb = -20 * std::log10(noisePercent / 100);
        shape.seed = static_cast<std::uint32_t>(seed);
        const torvi::test::EggRecording r =
            torvi::test::MakeEggRecording(torvi::test::SustainedEggLayout(150, jitter, static_cast<std::uint32_t>(seed)), shape);
        const auto egg = r.Egg();
        const auto wave = r.Wave();
        std::vector<PitchPeriod> periods;
        ASSERT_EQ(ComputeEggF0Periods(*egg, nullptr, &periods), 0);
        cEggParam param(egg.get(), static_cast<int>(periods.size()), periods.data());
        ASSERT_EQ(param.IsNotValid(), 0);
        ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
        // Uses the same level as ComputeClosedQuotient above, so the edges belong to the closings
        // the cycles were measured with.
        const std::vector<PitchPeriod> edges =
            ClosingEdgePeriods(*egg, param.GetCycles(), static_cast<int>(param.GetCycleCount()), 0.35f);
        ASSERT_FALSE(edges.empty());
        cPitchJitter measures(static_cast<int>(edges.size()), edges.data(), wave->GetSampleCount(),
                              wave->GetSamplingRate(), wave->GetData());
        const auto& phonation = r.speech.phonations[0];
        // Leaves out 100 ms at each end of the vowel. Of its 1.6 s, 1.4 s remain, about 210
        // periods at 150 Hz.
        const float z0 = static_cast<float>(phonation.startMs + 100), z1 = static_cast<float>(phonation.endMs - 100);
        EXPECT_NEAR(measures.GetJitterFactor(z0, z1), r.TrueJitterFactor(z0, z1), 0.3);
        EXPECT_NEAR(measures.GetMeanF0(z0, z1), r.TrueMeanF0(z0, z1), 0.5);
      }
    }
  }
}

// Periods from the closings of measured cycles, on a clean EGG: each the true period, one cycle's
// next closing the next one's closing, and an unmeasured cycle an unvoiced gap.
TEST(GlottraJitter, ClosingEdgePeriodsChainTheMeasuredCycles) {
  const torvi::test::EggRecording r = torvi::test::MakeEggRecording(torvi::test::SustainedEggLayout(150, 1.0, 3));
  const auto egg = r.Egg();
  // The cycles are built from the true periods, so an error of the F0 detector cannot enter here.
  cEggParam param(egg.get(), static_cast<int>(r.periods.size()), r.periods.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
  // A copy, because one cycle is altered below and param gives its own only for reading.
  std::vector<EggCycle> cycles(param.GetCycles(), param.GetCycles() + param.GetCycleCount());
  ASSERT_GT(cycles.size(), 100u);
  // A closed quotient of 0 marks a cycle as unmeasured. Its span, from its closing to its next
  // closing, must come out as one record with an F0 of 0.
  cycles[50].closedQuotient = 0;
  const std::vector<PitchPeriod> p = ClosingEdgePeriods(*egg, cycles.data(), static_cast<int>(cycles.size()), 0.35f);
  ASSERT_GT(p.size(), 100u);
  int gaps = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i > 0) {
      // Exact equality is meant: neighbouring periods share the same edge, so no time is lost or
      // counted twice between them.
      EXPECT_EQ(p[i].start, p[i - 1].end) << i;
    }
    if (p[i].f0 == 0) {
      ++gaps;
      EXPECT_NEAR(p[i].start, cycles[50].closing, 0.05);
      EXPECT_NEAR(p[i].end, cycles[50].nextClosing, 0.05);
      continue;
    }
    // The true period of the closure the period starts from (the EGG's rise reaches its level a
    // fixed time after the closure).
    const auto& truth = *std::min_element(r.speech.cycles.begin(), r.speech.cycles.end(), [&](const auto& a, const auto& b) {
      // The nearest closure in time is the right one, as the delay of the rise is short against a
      // period of about 6.7 ms. The same delay at both ends cancels in the length compared below.
      return std::fabs(a.startMs - p[i].start) < std::fabs(b.startMs - p[i].start);
    });
    EXPECT_NEAR(p[i].end - p[i].start, truth.endMs - truth.startMs, 0.01) << p[i].start;
  }
  EXPECT_EQ(gaps, 1);
  // No cycles, or a level of 1, gives an empty result; the null pointer is accepted even with a
  // count of 3.
  EXPECT_TRUE(ClosingEdgePeriods(*egg, nullptr, 3, 0.35f).empty());
  EXPECT_TRUE(ClosingEdgePeriods(*egg, cycles.data(), static_cast<int>(cycles.size()), 1.0f).empty());
}

TEST(GlottraSignals, F0SignalCarriesItsSourceAndPeriods) {
  const SyntheticVoice voice = torvi::test::MakeSyntheticVoice(Voice220(0, 5));
  const auto egg = EggOf(voice);
  std::vector<PitchPeriod> periods;
  ASSERT_EQ(ComputeEggF0Periods(*egg, nullptr, &periods), 0);
  const auto f0 = MakeEggF0Signal(*egg, periods.data(), static_cast<int>(periods.size()));
  ASSERT_TRUE(f0);
  EXPECT_EQ(f0->GetType(), FourCC("f0  "));
  EXPECT_EQ(f0->GetPitchSource(), 3);
  EXPECT_EQ(f0->GetSamplingRate(), egg->GetSamplingRate());
  // The same rate and sample count as the EGG put both signals on one time axis.
  EXPECT_EQ(f0->GetSampleCount(), egg->GetSampleCount());
  int n = 0;
  const PitchPeriod* kept = f0->GetPitchPeriods(&n);
  ASSERT_EQ(n, static_cast<int>(periods.size()));
  EXPECT_EQ(std::memcmp(kept, periods.data(), periods.size() * sizeof(PitchPeriod)), 0);
  AcqDescriptor acq;
  ASSERT_EQ(f0->GetAcqDescriptor(&acq), 1);
  EXPECT_EQ(acq.recorderWord1, 3);
  EXPECT_EQ(acq.channels, 2);
  // The texts must be empty strings and not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(f0->GetInfoName(), "");
  EXPECT_STREQ(f0->GetInfoComment(), "");
  for (const PitchPeriod& p : periods) {
    // Looks at the middle of each voiced period longer than 1 ms, away from the steps between
    // neighbouring values.
    if (p.f0 > 0 && p.end - p.start > 1) {
      EXPECT_NEAR(f0->GetValueAtTime((p.start + p.end) / 2), p.f0, 0.01 * p.f0) << p.start;
    }
  }
  // No periods give no signal, not an empty one.
  EXPECT_EQ(MakeEggF0Signal(*egg, nullptr, 0), nullptr);
}

TEST(GlottraSignals, ClosedQuotientSignalHoldsEachCycleAndSurvivesAFile) {
  const SyntheticVoice voice = torvi::test::MakeSyntheticVoice(Voice220(0, 5));
  const auto egg = EggOf(voice);
  const std::vector<PitchPeriod> realised = torvi::test::RealisedCycleRecords(voice);
  cEggParam param(egg.get(), static_cast<int>(realised.size()), realised.data());
  ASSERT_EQ(param.ComputeClosedQuotient(0.35f), 0);
  const int n = static_cast<int>(param.GetCycleCount());
  const EggCycle* cycles = param.GetCycles();
  const auto cq = MakeClosedQuotientSignal(*egg, cycles, n);
  ASSERT_TRUE(cq);
  EXPECT_EQ(cq->GetType(), FourCC("eggw"));
  EXPECT_EQ(cq->GetSampleCount(), egg->GetSampleCount());
  int measured = 0;
  // Stops one short of the end, as each cycle's value is held up to the point of the next.
  for (int j = 0; j + 1 < n; ++j) {
    const EggCycle& c = cycles[j];
    // Held from the point to the next one: just after the closing, or at an unmeasured start.
    const float at = c.closedQuotient > 0 ? c.closing + 0.1f : c.start + 0.1f;
    const float next = cycles[j + 1].closedQuotient > 0 ? cycles[j + 1].closing : cycles[j + 1].start;
    // The value is read 0.1 ms after its point. Where the next point follows within 0.2 ms of
    // that, the sample could already belong to the next cycle.
    if (next - at < 0.2f) continue;
    measured += c.closedQuotient > 0;
    EXPECT_NEAR(cq->GetValueAtTime(at), c.closedQuotient, 0.001) << j;
  }
  // Guards against a loop that skipped nearly everything or met only unmeasured cycles.
  EXPECT_GT(measured, n / 2);

  const std::string path = torvi::test::Home() + "/take.egw";
  ASSERT_EQ(cq->WriteWSIGFile(path.c_str()), 0);
  DataSignal back;
  ASSERT_EQ(back.ReadWSIGFile(path.c_str()), 0);
  int count = 0;
  const EggCycle* read = back.GetEggCycles(&count);
  ASSERT_EQ(count, n);
  // The records must come back from the file bit for bit. The count is asserted first, which keeps
  // the comparison within both arrays.
  EXPECT_EQ(std::memcmp(read, cycles, n * sizeof(EggCycle)), 0);
  EXPECT_EQ(MakeClosedQuotientSignal(*egg, nullptr, 0), nullptr);
}

}  // namespace
