// What a user waits for: "Prosody /p" of 60 s of generated connected speech at 44.1 kHz, as a
// whole process (start-up, reading, every channel derived, both pages drawn into the PDF). The
// reported time is the process's CPU time (user + system, every thread); "wall_s" the elapsed
// time until it ended. Runs use a settings folder of their own and the off-screen platform.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SyntheticSpeech.h"
#include "TestHome.h"

namespace {

struct ChildRun {
  bool ok = false;
  double cpu = 0;
  double wall = 0;
};

ChildRun RunProgram(const std::vector<std::string>& arguments, const std::string& home) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::setenv("TORVI_HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (const std::string& a : arguments) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void BM_ProcessPrintOneMinute44k(benchmark::State& state) {
  const std::string program = TORVI_PROSODY_PROGRAM;
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("the program is not built");
    return;
  }
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string recording = folder + "/speech.wa1", pdf = folder + "/speech.pdf";
  if (torvi::test::SpeechSignal(torvi::test::MakeRunningSpeech(60000, 60))->WriteWSIGFile(recording.c_str()) != 0) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  const std::string home = folder + "/home";
  std::filesystem::create_directories(home);
  double wall = 0;
  for (auto _ : state) {
    const ChildRun run = RunProgram({program, "/p", recording, pdf}, home);
    if (!run.ok || !std::filesystem::exists(pdf)) {
      state.SkipWithError("the print failed");
      break;
    }
    state.SetIterationTime(run.cpu);
    wall += run.wall;
  }
  state.counters["wall_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
  torvi::test::RemoveTree(folder);
}
BENCHMARK(BM_ProcessPrintOneMinute44k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
