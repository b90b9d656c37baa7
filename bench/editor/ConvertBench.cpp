// The editor's converter on 22050 Hz signals: WAVE to WAVE of 1, 10 and 60 minutes beside copies
// of the same file in the same run, one saved as the converter saves (flushed to the disk) and a
// plain one (the ratios, and the cost per minute, which stays flat when the conversion is linear),
// on the disk and in memory (tmpfs, where the disk's own write-back does not hide the converter's
// cost), with the process's peak memory during the conversion (which stays the same whatever the
// length when it goes block by block); MB/s of source file for WAVE to 16-bit raw, samples per
// second for WAVE to float text, and the time to describe a 100 MB WAVE file opened without its
// samples.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <cstdio>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataWsig.h"
#include "FileIo.h"
#include "RiffConvert.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

namespace {

constexpr unsigned kRate = 22050;
constexpr unsigned kMinute = kRate * 60;
constexpr unsigned kLargeCount = 50000000;

// A folder in memory (tmpfs), removed at the end; the disk's home when there is none.
struct MemoryFolder {
  std::string path;
  MemoryFolder() {
    char name[] = "/dev/shm/tvbenchXXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~MemoryFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

struct BenchFiles {
  torvi::test::ScopedTorviHome home;
  MemoryFolder memory;
  std::vector<std::int16_t> minute = torvi::test::MakeVoiceSamples(kMinute, kRate, 140, 16000, 1);
  std::map<std::pair<int, bool>, std::string> waves;
  std::string large;

  BenchFiles() {
    torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) { return torvi::DefaultUserMessageAnswer(m.style); });
  }
  std::string Folder(bool inMemory) const { return inMemory && !memory.path.empty() ? memory.path : home.Path(); }
  // A WAVE file of that many minutes: the one minute of voice repeated.
  const std::string& Wave(int minutes, bool inMemory = false) {
    std::string& path = waves[{minutes, inMemory}];
    if (path.empty()) {
      path = Write(Folder(inMemory) + "/minutes" + std::to_string(minutes) + ".wav", static_cast<std::size_t>(minutes) * kMinute);
    }
    return path;
  }
  // 100 MB of 16-bit samples.
  const std::string& Large() {
    if (large.empty()) large = Write(home.Path() + "/large.wav", kLargeCount);
    return large;
  }

 private:
  std::string Write(const std::string& path, std::size_t count) {
    std::vector<short> samples;
    samples.reserve(count);
    while (samples.size() < count) {
      samples.insert(samples.end(), minute.begin(), minute.begin() + std::min<std::size_t>(minute.size(), count - samples.size()));
    }
    chunkel::DataWsig signal;
    signal.SetSamples(kRate, static_cast<DWORD>(samples.size()), samples.data());
    signal.Save(path.c_str(), FourCC("WAVE"), 0);
    return path;
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// Copies of the file in 1 MB blocks: `synced` as the suite saves any file, the converter's save
// included (written beside the target, flushed to the disk, moved over it once complete); else a
// plain copy, written in place and never flushed, which the disk's write-back absorbs.
bool CopyFile(const std::string& from, const std::string& to, bool synced) {
  auto in = torvi::io::File::Open(from, torvi::io::OpenMode::Read);
  if (!in) return false;
  std::unique_ptr<torvi::io::AtomicFile> atomic;
  std::unique_ptr<torvi::io::File> plain;
  if (synced) {
    atomic = torvi::io::AtomicFile::Create(to);
  } else {
    plain = torvi::io::File::Open(to, torvi::io::OpenMode::CreateAlways);
  }
  if (!atomic && !plain) return false;
  torvi::io::File& out = atomic ? atomic->Stream() : *plain;
  std::vector<char> block(1 << 20);
  for (;;) {
    const std::size_t n = in->Read(block.data(), block.size());
    if (n > 0 && !out.WriteAll(block.data(), n)) return false;
    if (n < block.size()) break;
  }
  return atomic ? atomic->Commit() : plain->Close();
}

// The process's peak resident memory (MiB) since the last ResetPeakMemory; 0 when the system does
// not tell.
double PeakMemoryMiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0.0;
  char line[256];
  double kib = 0.0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024.0;
}

void ResetPeakMemory() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

struct Clocks {
  double wall = 0.0;
  double cpu = 0.0;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Work>
Clocks Timed(Work work) {
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(), CpuSeconds() - cpu0};
}

// WAVE to WAVE of state.range(0) minutes, on the disk (range(1) 0) or in memory (1), each
// conversion followed by the two copies of the source; the manual time is the conversion's wall
// time. "vs_copy" is the conversion over the copy saved as the converter saves (flushed to the
// disk, like with like); "vs_plain_copy" over the plain copy, which leaves the writing to the
// disk's write-back.
void BM_WaveToWaveAgainstCopy(benchmark::State& state) {
  BenchFiles& files = Files();
  const int minutes = static_cast<int>(state.range(0));
  const bool inMemory = state.range(1) != 0;
  const std::string& wave = files.Wave(minutes, inMemory);
  const std::string out = files.Folder(inMemory) + "/out.wav";
  const std::string copy = files.Folder(inMemory) + "/copy.wav";
  Clocks convert, synced, plain;
  double peak = 0.0;
  const auto add = [](Clocks& sum, const Clocks& one) {
    sum.wall += one.wall;
    sum.cpu += one.cpu;
  };
  for (auto _ : state) {
    bool ok = true;
    ResetPeakMemory();
    const Clocks c = Timed([&] {
      chunkel::RiffConvert converter;
      ok = converter.Convert(wave.c_str(), chunkel::RiffConvert::kWaveFile, out.c_str(), chunkel::RiffConvert::kWaveFile) == 1;
    });
    peak = std::max(peak, PeakMemoryMiB());
    add(synced, Timed([&] { ok = CopyFile(wave, copy, true) && ok; }));
    add(plain, Timed([&] { ok = CopyFile(wave, copy, false) && ok; }));
    if (!ok) state.SkipWithError("conversion or copy failed");
    state.SetIterationTime(c.wall);
    add(convert, c);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["copy_ms"] = 1e3 * synced.wall / n;
  state.counters["plain_copy_ms"] = 1e3 * plain.wall / n;
  state.counters["vs_copy"] = convert.wall / synced.wall;
  state.counters["vs_plain_copy"] = convert.wall / plain.wall;
  state.counters["cpu_vs_copy"] = convert.cpu / synced.cpu;
  state.counters["ms_per_min"] = 1e3 * convert.wall / n / minutes;
  state.counters["cpu_ms_per_min"] = 1e3 * convert.cpu / n / minutes;
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * torvi::io::FileSize(wave));
}
BENCHMARK(BM_WaveToWaveAgainstCopy)
    ->ArgNames({"min", "mem"})
    ->ArgsProduct({{1, 10, 60}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void Convert(benchmark::State& state, int target, const char* extension) {
  BenchFiles& files = Files();
  const std::string& wave = files.Wave(10);
  const std::string out = files.home.Path() + "/out." + extension;
  for (auto _ : state) {
    chunkel::RiffConvert converter;
    if (converter.Convert(wave.c_str(), chunkel::RiffConvert::kWaveFile, out.c_str(), target) != 1) {
      state.SkipWithError("conversion failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * torvi::io::FileSize(wave));
  state.SetItemsProcessed(state.iterations() * 10 * kMinute);
}

void BM_WaveToRawIntel(benchmark::State& state) { Convert(state, chunkel::RiffConvert::kRawIntel, "raw"); }
BENCHMARK(BM_WaveToRawIntel)->Unit(benchmark::kMillisecond);

void BM_WaveToFloatText(benchmark::State& state) { Convert(state, chunkel::RiffConvert::kTextFloat, "txt"); }
BENCHMARK(BM_WaveToFloatText)->Unit(benchmark::kMillisecond);

void BM_DescribeLargeWave(benchmark::State& state) {
  const std::string& large = Files().Large();
  for (auto _ : state) {
    chunkel::DataWsig described(large.c_str(), 0);
    if (described.GetCount() != kLargeCount) state.SkipWithError("not described");
    benchmark::DoNotOptimize(described.GetSignalDescriptor());
  }
}
BENCHMARK(BM_DescribeLargeWave)->Unit(benchmark::kMicrosecond);

}  // namespace
