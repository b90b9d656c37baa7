// The board recorder's save of a 60 s recording of speech, F0, intensity and the four
// aerodynamic channels (F0 detection, intensity curve, the aerodynamic low-pass and
// linearisation, seven signal files and the raw F0 file), on the simulated board in a home of
// its own. The counter "s_per_minute" is the save's time per recorded minute: under 2 s.
// And the analysis thread's work per board buffer (intensity of the 1024 intensity samples, F0
// from the 2048 speech and 512 F0-input samples) as a real-time factor of one core: "rtf" is the
// work's time over the buffer's duration, under 0.1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "CCapturoCommandLineInfo.h"
#include "CCapturoDoc.h"
#include "CCapturoView.h"
#include "DTBoard.h"
#include "DTBoardBuffer.h"
#include "RecordChannel.h"
#include "SyntheticVoice.h"
#include "TestHome.h"

namespace {

constexpr double kSeconds = 60.0;

std::vector<short> Speech(int rate) {
  torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
  settings.sampleRate = rate;
  settings.f0Hz = 200;
  settings.silenceBeforeMs = 0;
  settings.silenceAfterMs = 0;
  settings.voicedMs = static_cast<int>(kSeconds * 1000);
  std::vector<short> speech = torvi::test::MakeSyntheticVoice(settings).speech;
  speech.resize(static_cast<std::size_t>(rate * kSeconds));
  return speech;
}

std::vector<short> Breath(double amplitude) {
  std::vector<short> flow(static_cast<std::size_t>(6250 * kSeconds));
  for (std::size_t i = 0; i < flow.size(); ++i) flow[i] = static_cast<short>(amplitude * std::sin(i * 2.0 * 3.14159265 / 25000.0));
  return flow;
}

void BM_SaveMinute(benchmark::State& state) {
  torvi::test::ScopedTorviHome home;
  CCapturoCommandLineInfo info;
  info.Parse({"wave", "f0", "int", "oaf", "naf", "iop", "sgp"});
  CCapturoDoc doc(info);
  if (!doc.OnNewDocument() || doc.CreateWorkFiles() != 0) {
    state.SkipWithError("the recorder cannot start on the simulated board");
    return;
  }
  const std::vector<short> speech = Speech(25000);
  const std::vector<short> f0 = Speech(6250);
  const std::vector<short> intensity = Speech(12500);
  const std::vector<short> flow = Breath(12000.0);
  doc.AppendToWorkFile(RecordChannel::kWave, speech.data(), static_cast<long>(speech.size()));
  doc.AppendToWorkFile(RecordChannel::kF0, f0.data(), static_cast<long>(f0.size()));
  doc.AppendToWorkFile(RecordChannel::kIntensity, intensity.data(), static_cast<long>(intensity.size()));
  for (int row = RecordChannel::kOralFlow; row <= RecordChannel::kHighPressure; ++row) {
    doc.AppendToWorkFile(row, flow.data(), static_cast<long>(flow.size()));
  }
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveRecording(nullptr, nullptr));
  state.counters["s_per_minute"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds / 60.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveMinute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AnalysisPerBuffer(benchmark::State& state) {
  torvi::test::ScopedTorviHome home;
  CCapturoCommandLineInfo info;
  info.Parse({"wave", "f0", "int"});
  CCapturoDoc doc(info);
  if (!doc.OnNewDocument()) {
    state.SkipWithError("the recorder cannot start on the simulated board");
    return;
  }
  // Every list entry carries the voice at the board's 100 kHz, in the board's offset binary.
  const long n = DTBoard::GetDriverBufferSamples();
  const std::vector<short> voice = Speech(100000);
  std::vector<std::int16_t> raw(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) raw[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(voice[i]) + 0x8000u);
  DTBoardBuffer buffer(-1, n, raw.data());
  buffer.Demultiplex();
  long speech = 0;
  buffer.GetRow(RecordChannel::kWave, &speech);
  const float speechRate = static_cast<float>(RecordChannel::At(RecordChannel::kWave).rate);
  const float f0Rate = static_cast<float>(RecordChannel::At(RecordChannel::kF0).rate);
  capturo::BufferAnalysis analysis;
  analysis.Prepare(buffer, speechRate, f0Rate, false);
  double f0 = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(capturo::BufferAnalysis::Intensity(buffer));
    f0 = analysis.F0(buffer, speechRate, f0Rate, false, CCapturoDoc::F0Maximum(1));
    benchmark::DoNotOptimize(f0);
  }
  const double bufferSeconds = static_cast<double>(speech) / speechRate;
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * bufferSeconds,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["f0_hz"] = f0;
}
BENCHMARK(BM_AnalysisPerBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
