// The board recorder's save of a 60 s recording of speech, F0, intensity and the four
// aerodynamic channels (F0 detection, intensity curve, the aerodynamic low-pass and
// linearisation, seven signal files and the raw F0 file), on the simulated board in a home of
// its own. The counter "s_per_minute" is the save's time per recorded minute: under 2 s.
// And the analysis thread's work per board buffer (intensity of the 1024 intensity samples, F0
// from the 2048 speech and 512 F0-input samples) as a real-time factor of one core: "rtf" is the
// work's time over the buffer's duration, under 0.1.
// And a 10-minute capture of every channel of the simulated type-4 workstation, the whole
// recorder running (its event loop, idle passes, analysis thread, work files and the record map
// of a block client) while the board runs at 10 times real time: no buffer may be lost and the
// input never restarted; the work files and the map blocks hold every buffer. Then the board's
// speed doubles from 20 until something is lost ("loss_at_speed", 0 when nothing was) or the
// achieved speed-up stops growing: "speedup" is the fastest achieved without loss.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCapturoApp.h"
#include "CCapturoCommandLineInfo.h"
#include "CCapturoDoc.h"
#include "CCapturoView.h"
#include "DTBoard.h"
#include "DTBoardBuffer.h"
#include "RecordChannel.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "SyntheticVoice.h"
#include "TestHome.h"
#include "Trace.h"
#include "WindowEndpoint.h"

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

// ---- the capture at a multiple of real time ----

constexpr double kCaptureSeconds = 600.0;

// The recorder's widgets need an application; it is never destroyed: the input devices it
// made would outlive the toolkit's own tables at the program's exit.
void Application() {
  static int argc = 1;
  static char name[] = "bench_capturo";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!QApplication::instance()) new QApplication(argc, argv);
}
const char* const kWorkstationChannels[] = {"wave", "f0", "int", "oaf", "naf", "iop", "sgp"};

struct CaptureResult {
  bool started = false;
  long buffers = 0;        // buffers stored while recording
  long lost = 0;           // buffers the pool could not take
  bool restarted = false;  // the input halted and was started again
  bool filesComplete = false;
  bool blocksComplete = false;
  double speedup = 0.0;    // recorded time over wall time
  bool Lossless() const { return started && lost == 0 && !restarted && filesComplete && blocksComplete; }
};

// Records kCaptureSeconds of board time with the board's clock at `speed` times real time.
CaptureResult Capture(double speed) {
  CaptureResult result;
  torvi::test::ScopedTorviHome home;
  Application();
  {
    std::ofstream ini(torvi::sys::ConfigFolder() + "/daq.ini", std::ios::binary | std::ios::trunc);
    ini << "[Timing]\r\nSpeed=" << speed << "\r\n";
  }
  // The analysis program's window: one poll without values per block in the map.
  const UINT poll = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  long blocks = 0;
  auto client = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == poll && msg.wParam == 0 && msg.lParam == 0) ++blocks;
  });
  if (!client) return result;
  torvi::TraceCapture trace;
  auto app = std::make_unique<CCapturoApp>();
  std::vector<std::string> arguments(std::begin(kWorkstationChannels), std::end(kWorkstationChannels));
  arguments.insert(arguments.end(), {"/rtb", std::to_string(client->Handle())});
  app->SetArguments(arguments);
  if (!app->InitInstance() || !app->GetCurrentView() || !app->GetCurrentView()->IsAcquiring()) return result;
  CCapturoView* view = app->GetCurrentView();
  DTBoard* board = view->GetDocument()->GetBoard();

  // The program's own event loop runs the recording; a timer starts it and watches its length.
  const double bufferSeconds = static_cast<double>(DTBoard::GetDriverBufferSamples()) / 100000.0;
  const long wanted = static_cast<long>(std::ceil(kCaptureSeconds / bufferSeconds));
  long takenAtStart = 0, blocksAtStart = 0;
  std::chrono::steady_clock::time_point startedAt;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!result.started) {
      takenAtStart = view->GetBuffersTaken();
      blocksAtStart = blocks;
      startedAt = std::chrono::steady_clock::now();
      view->OnStart();
      result.started = view->IsRecording() != FALSE;
      if (!result.started) PostQuitMessage(1);
      return;
    }
    if (!view->IsRecording()) {
      // The recording stopped by itself (a work file could not be written).
      result.started = false;
      watch.stop();
      QCoreApplication::quit();
      return;
    }
    result.buffers = view->GetBuffersTaken() - takenAtStart;
    if (result.buffers < wanted && board->GetLostBufferCount() == 0) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    result.speedup = result.buffers * bufferSeconds / wall;
    watch.stop();
    // The last blocks' polls are delivered before the loop ends.
    QTimer::singleShot(200, [&] { QCoreApplication::quit(); });
  });
  watch.start(20);
  app->Run();

  result.lost = board->GetLostBufferCount();
  result.restarted = trace.Contains("PERFORMANCE ERROR");
  const long taken = view->GetBuffersTaken() - takenAtStart;
  // The polls of the last blocks still on their way arrive; no buffer is taken meanwhile.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  result.blocksComplete = blocks - blocksAtStart == taken && !trace.Contains("record map");
  result.filesComplete = taken > 0;
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    const RecordChannel& channel = RecordChannel::At(row);
    if (!channel.enabled) continue;
    const auto perBuffer = static_cast<std::uintmax_t>(std::lround(channel.rate * bufferSeconds));
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(channel.workPath, error);
    if (error || bytes != static_cast<std::uintmax_t>(taken) * perBuffer * 2u) result.filesComplete = false;
  }
  app.reset();
  return result;
}

void Report(benchmark::State& state, const CaptureResult& r) {
  state.counters["buffers"] = static_cast<double>(r.buffers);
  state.counters["lost"] = static_cast<double>(r.lost);
  state.counters["restarts"] = r.restarted ? 1 : 0;
  state.counters["files_ok"] = r.filesComplete ? 1 : 0;
  state.counters["blocks_ok"] = r.blocksComplete ? 1 : 0;
  state.counters["speedup"] = r.speedup;
}

void BM_TenMinutesAtTenTimesRealTime(benchmark::State& state) {
  CaptureResult result;
  for (auto _ : state) result = Capture(10.0);
  Report(state, result);
  if (!result.Lossless()) state.SkipWithError("the capture lost data at 10 times real time");
}
BENCHMARK(BM_TenMinutesAtTenTimesRealTime)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_FastestLosslessCapture(benchmark::State& state) {
  CaptureResult fastest;
  double failedAt = 0.0;
  for (auto _ : state) {
    // Doubled until a capture loses something or the board cannot go faster.
    for (double speed = 20.0; speed <= 1280.0; speed *= 2.0) {
      const CaptureResult r = Capture(speed);
      if (!r.Lossless()) {
        failedAt = speed;
        break;
      }
      const bool faster = r.speedup > fastest.speedup * 1.2;
      if (r.speedup > fastest.speedup) fastest = r;
      if (!faster) break;
    }
  }
  Report(state, fastest);
  state.counters["loss_at_speed"] = failedAt;
}
BENCHMARK(BM_FastestLosslessCapture)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
