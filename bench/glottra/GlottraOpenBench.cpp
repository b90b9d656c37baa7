// The EGG program on 5 minutes of 44.1 kHz running speech with its EGG: what opening a recording
// without F0 computes (F0 period by period on the EGG, the F0 signal, the closed quotient of every
// cycle and its signal), as a real-time factor (aim: under 0.03); and the results of a 5-minute
// zone on the user-interface thread (jitter and F0 statistics, both distributions, the
// scatterplot walk, intensity statistics, the mean spectrum; aim: under 200 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DataCurve.h"
#include "DspEggParam.h"
#include "DspPitchJit.h"
#include "DspZoneStats.h"
#include "EggRecording.h"
#include "GlottraMeasures.h"
#include "GraphDistrib.h"

namespace {

// Target length in milliseconds, used both to stop the layout loop and as the audio length in the
// real-time factor. The loop adds whole phonations, so the nominal layout ends slightly past it:
// 500 + 158 * 1900 = 300700 ms.
constexpr double kTotalMs = 300000;

// The static local is built on the first call and then shared. Each benchmark calls this before
// its timed loop, so synthesis is not part of the measured time.
const torvi::test::EggRecording& Recording() {
  static const torvi::test::EggRecording recording = [] {
    torvi::test::SpeechLayout layout;
    layout.sampleRate = 44100;
    layout.backgroundDbfs = -65;
    // One pause leads and one follows each phonation, so pausesMs holds one entry more than
    // phonations.
    layout.pausesMs.push_back(500);
    double total = 500;
    std::uint32_t seed = 40;
    while (total < kTotalMs) {
      torvi::test::VoiceSettings v = torvi::test::MaleVoice(seed % 2 ? torvi::test::Vowel::A : torvi::test::Vowel::E);
      // Equal start and end values keep the pitch level within a phonation. The seed steps it from
      // 100 to 140 Hz: seed 40 gives 100 Hz, 41 gives 110 Hz, 44 gives 140 Hz, and 45 starts again
      // at 100 Hz.
      v.f0Hz = v.f0EndHz = 100 + (seed % 5) * 10;
      v.jitterPercent = 0.8;
      v.voicedMs = 1500;
      // The increment comes after the vowel and F0 have been chosen from the same seed.
      v.seed = seed++;
      layout.phonations.push_back(v);
      layout.pausesMs.push_back(400);
      // 1500 ms of voice plus the 400 ms pause; change this sum together with those two values.
      total += 1900;
    }
    return torvi::test::MakeEggRecording(layout);
  }();
  return recording;
}

void BM_OpenWithoutF0(benchmark::State& state) {
  const torvi::test::EggRecording& r = Recording();
  std::unique_ptr<DataSignal> egg = r.Egg();
  for (auto _ : state) {
    std::vector<PitchPeriod> periods;
    // A non-zero result means there are no usable periods. The steps below all depend on them, so
    // the run is reported as an error and ends.
    if (ComputeEggF0Periods(*egg, nullptr, &periods) != 0) {
      state.SkipWithError("no F0 on the EGG");
      return;
    }
    std::unique_ptr<DataSignal> f0 = MakeEggF0Signal(*egg, periods.data(), static_cast<int>(periods.size()));
    // The periods go in as a raw pointer. The vector is declared earlier in the same scope, so it
    // outlives param.
    cEggParam param(egg.get(), static_cast<int>(periods.size()), periods.data());
    param.ComputeClosedQuotient(0.35f);
    std::unique_ptr<DataSignal> cq =
        MakeClosedQuotientSignal(*egg, param.GetCycles(), static_cast<int>(param.GetCycleCount()));
    benchmark::DoNotOptimize(cq.get());
  }
  // The inverted invariant rate gives computing time per iteration divided by 300 s of audio: 3 s
  // per iteration would show as 0.01.
  state.counters["realtime_factor"] =
      benchmark::Counter(kTotalMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenWithoutF0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ResultsOf5MinuteZone(benchmark::State& state) {
  const torvi::test::EggRecording& r = Recording();
  std::unique_ptr<DataSignal> wave = r.Wave(), intensity = r.Intensity();
  const std::vector<PitchPeriod>& periods = r.periods;
  // Built once outside the loop, so the figure covers the queries on a zone and not the
  // construction.
  cPitchJitter jitter(static_cast<int>(periods.size()), periods.data(), wave->GetSampleCount(),
                      wave->GetSamplingRate(), wave->GetData());
  GraphDistrib f0Distrib, intensityDistrib;
  // The zone leaves out 10 ms at both ends of the recording.
  const float z0 = 10, z1 = wave->GetDuration() - 10;
  for (auto _ : state) {
    const F0Walks walks = ComputeF0Walks(periods.data(), static_cast<int>(periods.size()), z0, z1, 20);
    DataCurve points;
    for (const auto& [t, f] : walks.distribution) points.AddPoint(t, f, 1);
    f0Distrib.SetCurve(&points, FourCC("f0  "), z0, z1, 2, 20);
    intensityDistrib.SetSignal(intensity.get(), z0, z1, 2, 20);
    // Collecting the eight results in one array lets a single DoNotOptimize below keep all these
    // calls alive.
    double values[] = {jitter.GetMeanF0(z0, z1),         jitter.GetStdDevF0(z0, z1),
                       jitter.GetJitterAbsolute(z0, z1), jitter.GetRAP(z0, z1),
                       jitter.GetJitterFactor(z0, z1),   jitter.GetJitterRatio(z0, z1),
                       GetMeanIntensity(intensity.get(), z0, z1), GetStdDevIntensity(intensity.get(), z0, z1)};
    MeanSpectrum spectrum;
    ComputeMeanSpectrum(*wave, z0, z1, 4096, &spectrum);
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(spectrum.points.data());
  }
}
BENCHMARK(BM_ResultsOf5MinuteZone)->Unit(benchmark::kMillisecond);

// The parts of the results, to see where the time goes.
void BM_ResultPart(benchmark::State& state) {
  const torvi::test::EggRecording& r = Recording();
  std::unique_ptr<DataSignal> wave = r.Wave(), intensity = r.Intensity();
  const std::vector<PitchPeriod>& periods = r.periods;
  cPitchJitter jitter(static_cast<int>(periods.size()), periods.data(), wave->GetSampleCount(),
                      wave->GetSamplingRate(), wave->GetData());
  GraphDistrib distrib;
  const float z0 = 10, z1 = wave->GetDuration() - 10;
  for (auto _ : state) {
    // The argument picks the part, and 4 reaches the default branch. The parts do not add up to
    // the whole benchmark above: mean F0, its deviation, absolute jitter, jitter ratio and mean
    // intensity are not timed here.
    switch (state.range(0)) {
      case 0: {
        const F0Walks walks = ComputeF0Walks(periods.data(), static_cast<int>(periods.size()), z0, z1, 20);
        DataCurve points;
        for (const auto& [t, f] : walks.distribution) points.AddPoint(t, f, 1);
        distrib.SetCurve(&points, FourCC("f0  "), z0, z1, 2, 20);
        break;
      }
      case 1: distrib.SetSignal(intensity.get(), z0, z1, 2, 20); break;
      case 2: benchmark::DoNotOptimize(jitter.GetJitterFactor(z0, z1) + jitter.GetRAP(z0, z1)); break;
      case 3: benchmark::DoNotOptimize(GetStdDevIntensity(intensity.get(), z0, z1)); break;
      default: {
        MeanSpectrum spectrum;
        ComputeMeanSpectrum(*wave, z0, z1, 4096, &spectrum);
        benchmark::DoNotOptimize(spectrum.points.data());
      }
    }
  }
}
// Runs parts 0 to 4 separately. A new case needs a wider range, and a case numbered 4 would
// displace the mean spectrum.
BENCHMARK(BM_ResultPart)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
