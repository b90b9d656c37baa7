// What a user waits for, as whole processes: the program started up to its first page painted
// and quiet (without a document, and on the demo's sample document), and the whole "/p" of a
// 10 s speech-only recording at 44.1 kHz (reading it, deriving F0 and intensity, the analyses,
// drawing the pages into the PDF). Each run is this executable started again as the program
// (its own main, the program's library and resources), so start-up costs (loading libraries,
// the display connection, fonts, resources, settings) are counted as a user pays them.
//
// Reported time is the process's CPU time (user + system, every thread): up to the last paint of
// the window for a start-up, the whole process for a print. Counters: "cpu_total_s" (the whole
// process, its ending included) and "wall_s" (elapsed until the child ended).
//   bench_timbrix --benchmark_filter=Process
// Runs use a settings folder of their own (TORVI_HOME), kept from run to run and starting as a
// copy of the user's hives (a program reads every setting at start, so their size counts), so
// that the user's settings are never changed. Without a display they run on the off-screen
// platform.
//
// Beside the reference analysis tool Praat (BM_VoiceReportBesidePraat), in one run on the same
// 10 s 44.1 kHz vowel written as a WAVE file: our analysis as printing does it, in this process
// (F0 derived in the register used when no one can choose, intensity, periods, cycle noise, then
// every measure of the standard zone), and the whole "/p" of that file as a process; Praat's
// equivalent as a script (To Pitch (cc), To PointProcess (cc), jitter (local), shimmer (local),
// To Harmonicity (cc) and its mean, the voice report) and, apart, a script that only reads the
// file (Praat's start and reading). Each is the CPU time of its process (user + system), the four
// run in turn (a loaded machine slows them alike), several times (BESIDE_PRAAT_RUNS, default 5);
// their medians are compared: our analysis with Praat's (its script less its start and reading),
// and our print with Praat's whole script. Without /usr/bin/praat only our side is measured, and
// the benchmark says so.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "KalimoEngine.h"
#include "LibPatientInfo.h"
#include "Registry.h"
#include "RegistryKey.h"
#include "TimbrixMeasures.h"
#include "PrintedVoice.h"
#include "UiEventLoop.h"
#include "VoiceSignals.h"
#include "WsigFixtures.h"

namespace {

constexpr const char* kChildSwitch = "--as-timbrix";
// A window with no paint for this long has settled: the idle passes have drawn everything.
constexpr int kSettledMs = 400;

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double OwnCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}

// Notes the CPU time after every paint of any window, and ends the loop once paints stop.
class PaintWatch : public QObject {
 public:
  PaintWatch() {
    settled_.setSingleShot(true);
    settled_.setInterval(kSettledMs);
    QObject::connect(&settled_, &QTimer::timeout, [] { QApplication::quit(); });
  }
  double cpuAtLastPaint = -1;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      // Noted once the paint is done: the timer's event comes after the paint's.
      QTimer::singleShot(0, this, [this] { cpuAtLastPaint = OwnCpuSeconds(); });
      settled_.start();
    }
    return false;
  }

 private:
  QTimer settled_;
};

// The child: the program's main, with the window ended once it has settled. Prints
// "painted <cpu seconds>" for a start-up.
int RunAsTimbrix(int argc, char** argv) {
  bool print = false;
  for (int i = 0; i < argc; ++i) print = print || std::strcmp(argv[i], "/p") == 0;
  UiEventLoop loop(argc, argv);
  torvi::res::InstallCommonDialogs();
  CKalimoMFCApp app("Timbrix", CreateEngine);
  app.SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (print) return app.RunProgram();
  PaintWatch watch;
  qApp->installEventFilter(&watch);
  const int code = app.RunProgram();
  std::printf("painted %.6f\n", watch.cpuAtLastPaint);
  std::fflush(stdout);
  return code;
}

struct ChildRun {
  bool ok = false;
  double cpuPainted = -1, cpuTotal = 0, wall = 0;
};

std::string& SelfPath() {
  static std::string path;
  return path;
}

// Runs `program` with `arguments`, in its own settings folder. Spawned, not forked: a fork would
// leave this process's own pages to be faulted in again, and so slow the analysis measured here.
ChildRun RunProcess(const std::string& program, const std::vector<std::string>& arguments, const std::string& home) {
  ChildRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  std::vector<std::string> environment{"TORVI_HOME=" + home};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TORVI_HOME=", 11) != 0) environment.emplace_back(*e);
  std::vector<char*> args{const_cast<char*>(program.c_str())}, env;
  for (const std::string& a : arguments) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, out[0]);
  ::posix_spawn_file_actions_addclose(&actions, out[1]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuTotal = CpuSeconds(usage);
  if (const std::size_t at = text.find("painted "); at != std::string::npos)
    run.cpuPainted = std::strtod(text.c_str() + at + 8, nullptr);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Runs this executable as the program with `arguments`, in its own settings folder.
ChildRun RunChild(const std::vector<std::string>& arguments, const std::string& home) {
  std::vector<std::string> all{kChildSwitch};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProcess(SelfPath(), all, home);
}

// A folder of its own for the recordings and the runs' settings, made once.
const std::string& WorkFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/bench_timbrix.XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }();
  return folder;
}

// The demo's document: the sample vowel with its F0 and intensity, its zone and its patient.
std::string DemoDocument() {
  static const std::string path = []() -> std::string {
    const std::string stem = WorkFolder() + "/sample";
    auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel()));
    std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(*speech, 400, nullptr));
    std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
    if (!f0 || !intensity) return {};
    const char* patient = "[SAMPLE][Demo][1][40][sustained /a/][][]";
    for (auto [signal, extension] : {std::pair{speech.get(), ".wa1"}, {f0.get(), ".f0"}, {intensity.get(), ".int"}}) {
      signal->SetInfo("Demo SAMPLE", patient);
      if (signal->WriteWSIGFile((stem + extension).c_str()) != 0) return {};
    }
    DataExperiment keys;
    keys.SetFloat("CURSORPOS", speech->GetDuration() / 2 - 500);
    keys.SetFloat("CURSORDURATION", 1000);
    LibPatientInfo subject;
    subject.FromString(patient);
    keys.SetString("SUBJECT", subject.ToString());
    return keys.Save((stem + ".kta").c_str()) ? stem + ".kta" : std::string();
  }();
  return path;
}

// A 10 s speech-only recording at 44.1 kHz: a man's sustained /a/ between short silences.
std::string Recording10s() {
  static const std::string path = []() -> std::string {
    auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::TenSecondVowel()));
    const std::string file = WorkFolder() + "/speech10s.wa1";
    return speech->WriteWSIGFile(file.c_str()) == 0 ? file : std::string();
  }();
  return path;
}

// The runs' own settings folder, its hives copied from the user's at first.
std::string RunsHome() {
  static const std::string home = [] {
    const std::string folder = WorkFolder() + "/home";
    std::error_code error;
    std::filesystem::create_directories(folder + "/config", error);
    for (const auto hive : {torvi::sys::RegistryHive::Machine, torvi::sys::RegistryHive::User}) {
      const std::filesystem::path file = torvi::sys::Registry::HiveFile(hive);
      std::filesystem::copy_file(file, folder + "/config/" + file.filename().string(), error);
    }
    return folder;
  }();
  return home;
}

// A settings folder whose user hive holds `sessions` recording sessions (a busy workstation's
// years of sessions, each a key of its own beside the others), still for long enough that the
// programs see a hive nobody is changing.
std::string HomeWithSessions(int sessions) {
  const std::string folder = WorkFolder() + "/home-sessions-" + std::to_string(sessions);
  std::error_code error;
  std::filesystem::create_directories(folder + "/config", error);
  torvi::sys::RegistryKey root;
  torvi::sys::RegistryKey* all = root.CreatePath({"Software", "Torvi", "Kalimo", "Sessions"});
  for (int i = 0; i < sessions; ++i) {
    torvi::sys::RegistryKey* session = all->FindOrCreate("Session " + std::to_string(i));
    session->SetValue("Timbrix.EXE", torvi::sys::RegistryValue::String("/tmp/records/" + std::to_string(i) + "/Timbrix"));
    session->SetValue("Prosody.EXE", torvi::sys::RegistryValue::String("/tmp/records/" + std::to_string(i) + "/Prosody"));
  }
  const std::string text = root.FormatHive();
  std::FILE* out = std::fopen((folder + "/config/user.reg").c_str(), "wb");
  if (out == nullptr) return {};
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  std::fclose(out);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  return written ? folder : std::string();
}

void Report(benchmark::State& state, const std::vector<std::string>& arguments, bool startUp,
            std::string home = {}) {
  if (WorkFolder().empty()) {
    state.SkipWithError("no work folder");
    return;
  }
  if (home.empty()) home = RunsHome();
  double total = 0, wall = 0;
  for (auto _ : state) {
    const ChildRun run = RunChild(arguments, home);
    if (!run.ok || (startUp && run.cpuPainted < 0)) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(startUp ? run.cpuPainted : run.cpuTotal);
    total += run.cpuTotal;
    wall += run.wall;
  }
  state.counters["cpu_total_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  state.counters["wall_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

void BM_ProcessStartUpWithoutDocument(benchmark::State& state) { Report(state, {}, true); }
BENCHMARK(BM_ProcessStartUpWithoutDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProcessStartUpOnDemoDocument(benchmark::State& state) {
  const std::string document = DemoDocument();
  if (document.empty()) {
    state.SkipWithError("the demo document could not be written");
    return;
  }
  Report(state, {document}, true);
}
BENCHMARK(BM_ProcessStartUpOnDemoDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProcessPrint10sRecording44k(benchmark::State& state) {
  const std::string recording = Recording10s();
  if (recording.empty()) {
    state.SkipWithError("the recording could not be written");
    return;
  }
  Report(state, {"/p", recording, WorkFolder() + "/speech10s.pdf"}, false);
}
BENCHMARK(BM_ProcessPrint10sRecording44k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The print of the demo's document with none and with 30 000 sessions in the user hive: a
// program reads its settings by key, so the hive's size should hardly count.
void BM_ProcessPrintWithSessions(benchmark::State& state) {
  const std::string document = DemoDocument();
  const std::string home = HomeWithSessions(static_cast<int>(state.range(0)));
  if (document.empty() || home.empty()) {
    state.SkipWithError("the document or the hive could not be written");
    return;
  }
  Report(state, {"/p", document, WorkFolder() + "/sessions.pdf"}, false, home);
}
BENCHMARK(BM_ProcessPrintWithSessions)->Arg(0)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- beside Praat ----

constexpr const char* kPraat = "/usr/bin/praat";

double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// What printing a speech-only recording computes, in this process; the CPU seconds it took.
double OurReportCpu(DataSignal& speech, TimbrixResults& results) {
  const double start = ProcessCpuSeconds();
  std::unique_ptr<DataSignal> f0(
      TimbrixMeasures::DeriveF0Signal(speech, HighestF0OfRegister(kDefaultF0Register), nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(speech));
  results = TimbrixResults();
  if (f0 && intensity) {
    TimbrixMeasures measures;
    measures.SetSignals(&speech, f0.get(), intensity.get(), nullptr, nullptr);
    if (measures.AnalysePeriods() == 0) {
      measures.ComputeCycleNoise();
      const float s = speech.GetDuration() / 2 - torvi::test::kStandardZoneMs / 2;
      measures.ComputeResults(s, torvi::test::kStandardZoneMs, 1024, results);
    }
  }
  return ProcessCpuSeconds() - start;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// The 10 s recording as a 16-bit WAVE file, and Praat's two scripts on it.
struct PraatFiles {
  std::string wave, report, reading;
};

const PraatFiles& BesidePraatFiles() {
  static const PraatFiles files = [] {
    PraatFiles f{WorkFolder() + "/speech10s.wav", WorkFolder() + "/report.praat", WorkFolder() + "/read.praat"};
    const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::TenSecondVowel());
    std::vector<std::vector<std::int32_t>> frames;
    frames.reserve(voice.speech.size());
    for (const std::int16_t v : voice.speech) frames.push_back({v});
    const torvi::test::Bytes bytes = torvi::test::WaveFile(16, static_cast<std::uint32_t>(voice.sampleRate), frames);
    std::ofstream(f.wave, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string read = "sound = Read from file: \"" + f.wave + "\"\n";
    std::ofstream(f.reading) << read;
    std::ofstream(f.report) << read
                            << "pitch = To Pitch (cc): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600\n"
                               "selectObject: sound, pitch\n"
                               "pulses = To PointProcess (cc)\n"
                               "jitter = Get jitter (local): 0, 0, 0.0001, 0.02, 1.3\n"
                               "selectObject: sound, pulses\n"
                               "shimmer = Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6\n"
                               "selectObject: sound\n"
                               "harmonicity = To Harmonicity (cc): 0.01, 75, 0.1, 1.0\n"
                               "hnr = Get mean: 0, 0\n"
                               "selectObject: sound, pitch, pulses\n"
                               "voiceReport$ = Voice report: 0, 0, 75, 600, 1.3, 1.6, 0.03, 0.45\n"
                               "writeInfoLine: jitter, \" \", shimmer, \" \", hnr\n";
    return f;
  }();
  return files;
}

void BM_VoiceReportBesidePraat(benchmark::State& state) {
  if (WorkFolder().empty()) {
    state.SkipWithError("no work folder");
    return;
  }
  const PraatFiles& files = BesidePraatFiles();
  auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::TenSecondVowel()));
  const bool praat = ::access(kPraat, X_OK) == 0;
  const char* runsText = std::getenv("BESIDE_PRAAT_RUNS");
  const int runs = std::max(1, runsText != nullptr ? std::atoi(runsText) : 5);
  std::vector<double> analysis, print, report, reading;
  TimbrixResults results;
  for (auto _ : state) {
    for (int k = 0; k < runs; ++k) {
      analysis.push_back(OurReportCpu(*speech, results));
      const ChildRun printed = RunChild({"/p", files.wave, WorkFolder() + "/speech10s-wave.pdf"}, RunsHome());
      if (!printed.ok) {
        state.SkipWithError("the program failed to print the recording");
        return;
      }
      print.push_back(printed.cpuTotal);
      if (!praat) continue;
      const ChildRun whole = RunProcess(kPraat, {"--run", files.report}, RunsHome());
      const ChildRun read = RunProcess(kPraat, {"--run", files.reading}, RunsHome());
      if (!whole.ok || !read.ok) {
        state.SkipWithError("Praat failed on its scripts");
        return;
      }
      report.push_back(whole.cpuTotal);
      reading.push_back(read.cpuTotal);
    }
  }
  state.counters["ours_analysis_ms"] = 1000 * Median(analysis);
  state.counters["ours_print_ms"] = 1000 * Median(print);
  state.counters["mean_f0_hz"] = results.f0[0];
  if (!praat) {
    std::printf("Praat (%s) is not installed: our side only, no comparison.\n", kPraat);
    return;
  }
  const double praatAnalysis = Median(report) - Median(reading);
  state.counters["praat_analysis_ms"] = 1000 * praatAnalysis;
  state.counters["praat_script_ms"] = 1000 * Median(report);
  state.counters["analysis_ratio"] = Median(analysis) / praatAnalysis;
  state.counters["process_ratio"] = Median(print) / Median(report);
  std::printf("Voice report of 10 s at 44.1 kHz, CPU medians of %d turns: analysis ours %.0f ms, Praat %.0f ms "
              "(script %.0f less start and reading %.0f): ratio %.3f; whole process: our print %.0f ms, Praat's "
              "script %.0f ms: ratio %.3f\n",
              runs, 1000 * Median(analysis), 1000 * praatAnalysis, 1000 * Median(report), 1000 * Median(reading),
              Median(analysis) / praatAnalysis, 1000 * Median(print), 1000 * Median(report),
              Median(print) / Median(report));
}
BENCHMARK(BM_VoiceReportBesidePraat)->Iterations(1)->Unit(benchmark::kMillisecond);

// Our analysis alone, timed as usual: what a profile of the printed report runs.
void BM_VoiceReportAnalysis(benchmark::State& state) {
  auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::TenSecondVowel()));
  TimbrixResults results;
  for (auto _ : state) benchmark::DoNotOptimize(OurReportCpu(*speech, results));
  state.counters["mean_f0_hz"] = results.f0[0];
}
BENCHMARK(BM_VoiceReportAnalysis)->Unit(benchmark::kMillisecond);

// The work folder and everything the runs left there.
void RemoveWorkFolder() {
  if (WorkFolder().empty()) return;
  std::error_code error;
  std::filesystem::remove_all(WorkFolder(), error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], kChildSwitch) == 0) {
    // argv[1] gives way to the program's own name, as the program sees its command line.
    argv[1] = argv[0];
    return RunAsTimbrix(argc - 1, argv + 1);
  }
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  SelfPath() = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string(argv[0]);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveWorkFolder();
  return 0;
}
