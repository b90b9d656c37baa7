// The spectrogram's computations: the complete sonagram of 60 s of generated speech at 44.1 kHz
// with the default 8 ms window and 2 ms step (about 30 000 spectra, allocation and statistics
// included), the LPC envelope at the spectrogram's and the vowel feedback's orders, and the
// harmonic page's spectrum and measures; the same sonagram through the program's worker thread,
// from its start to the result taken; after them both whole sonagrams' times, median of 5, and,
// where the FFTW library is installed, an optimised real-input FFT on the same frames (window and
// transform, then with the sonagram's magnitudes too) on the same number of threads, and the
// sonagram's time as a multiple of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "DataSignal.h"
#include "DspHnr.h"
#include "DspLpcSpectrum.h"
#include "DspSigfft.h"
#include "DspSona.h"
#include "MathSonaThread.h"
#include "SyntheticVoice.h"

#ifdef TORVI_BENCH_FFTW
#include <fftw3.h>

#include "DspWindowing.h"
#endif

namespace {

constexpr int kSpeechRate = 44100;
constexpr double kSeconds = 60;

// A minute of a speaker moving between five pitches and vowels-worth of formants, with breath
// noise: a sonagram with structure in every frame.
const std::vector<short>& Speech60s() {
  static const std::vector<short> speech = [] {
    torvi::test::VoiceSettings s = torvi::test::MaleVoice(torvi::test::Vowel::A);
    s.sampleRate = kSpeechRate;
    s.silenceBeforeMs = 0;
    s.silenceAfterMs = 0;
    s.voicedMs = kSeconds * 1000;
    s.contour = torvi::test::F0Contour::Steps;
    s.stepsHz = {110, 130, 95, 150, 120};
    s.jitterPercent = 0.5;
    s.shimmerPercent = 3;
    s.hnrDb = 25;
    s.seed = 60;
    std::vector<short> x = torvi::test::MakeSyntheticVoice(s).speech;
    x.resize(static_cast<size_t>(kSpeechRate * kSeconds), 0);
    return x;
  }();
  return speech;
}

// The whole sonagram on `threads` threads (0: one per core).
double SonagramSeconds(const std::vector<short>& x, int* frames, int threads = 0) {
  const auto start = std::chrono::steady_clock::now();
  // Every frame, as the FFT reference computes them (the program's store keeps every second one
  // of a minute).
  cSonaCompute sona(x.data(), static_cast<int>(x.size()), kSpeechRate, 0, static_cast<int>(x.size()) - 1, 8, 2,
                    std::size_t(64) << 20);
  sona.Prepare(0);
  sona.ComputeAll({}, threads);
  benchmark::DoNotOptimize(sona.GetMean());
  *frames = sona.GetFrameCount();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The minute as the program holds it: a speech channel.
DataSignal& Speech60sSignal() {
  static const std::unique_ptr<DataSignal> signal = [] {
    const std::vector<short>& x = Speech60s();
    SignalDescriptor descriptor;
    descriptor.size = SignalDescriptor::kSize;
    descriptor.type = FourCC("wave");
    std::strcpy(descriptor.name, "wave");
    descriptor.sampleCount = static_cast<LONG>(x.size());
    descriptor.samplingRate = kSpeechRate;
    descriptor.fullScaleCode = 32767;
    descriptor.rangeInteger = 1;
    return std::make_unique<DataSignal>("wave", &descriptor, nullptr, x.data());
  }();
  return *signal;
}

// From the thread's start to the complete sonagram taken.
double ThreadedSonagramSeconds(int* frames) {
  DataSignal& signal = Speech60sSignal();
  const auto start = std::chrono::steady_clock::now();
  MathSonaThread thread(1, &signal, nullptr, 0, signal.GetDuration(), 8, 2, 0);
  while (!thread.IsFinished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::unique_ptr<cSonaCompute> sona(thread.TakeResult());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *frames = sona ? sona->GetFrameCount() : 0;
  return seconds;
}

void BM_Sonagram60sThread(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    double seconds = ThreadedSonagramSeconds(&frames);
    benchmark::DoNotOptimize(seconds);
  }
  state.counters["spectra"] = frames;
  state.counters["x realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sonagram60sThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Sonagram60s(benchmark::State& state) {
  const std::vector<short>& x = Speech60s();
  const int threads = static_cast<int>(state.range(0));
  int frames = 0;
  for (auto _ : state) {
    double seconds = SonagramSeconds(x, &frames, threads);
    benchmark::DoNotOptimize(seconds);
  }
  state.counters["spectra"] = frames;
  state.counters["spectra/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["x realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
// One thread, and one per core.
BENCHMARK(BM_Sonagram60s)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The thread count the sonagram takes for 0 ("one per core"), for comparing like with like.
int EveryCore() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16); }

#ifdef TORVI_BENCH_FFTW
// The sonagram's frames (352 samples every 88, Hamming, zero-padded to 512) through FFTW's
// real-input transform planned for the machine, on `threads` threads taking blocks of frames as
// the sonagram's do; with `magnitudes` also the sonagram's values.
double FftwSeconds(const std::vector<short>& x, bool magnitudes, int* frames, int threads = 1) {
  const int n = 352, N = 512, step = 88, bins = N / 2 + 1, block = 64;
  float* planIn = fftwf_alloc_real(N);
  fftwf_complex* planOut = fftwf_alloc_complex(bins);
  // Planning is not thread-safe; executing one plan on each thread's own arrays is.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(N, planIn, planOut, FFTW_MEASURE);
  cSignalWindowing window(n);
  const float* w = window.GetWindow();
  const int count = static_cast<int>(x.size());
  const int total = (count - 1) / step + 2;
  *frames = total;
  std::atomic<int> next{0};
  const auto work = [&] {
    float* in = fftwf_alloc_real(N);
    fftwf_complex* out = fftwf_alloc_complex(bins);
    std::vector<float> row(bins);
    for (int first = next.fetch_add(block); first < total; first = next.fetch_add(block)) {
      for (int k = first; k < std::min(total, first + block); ++k) {
        const long start = static_cast<long>(k) * step - n / 2;
        for (int i = 0; i < n; ++i) {
          const long at = start + i;
          in[i] = at >= 0 && at < count ? x[static_cast<size_t>(at)] * w[i] : 0.0f;
        }
        for (int i = n; i < N; ++i) in[i] = 0.0f;
        fftwf_execute_dft_r2c(plan, in, out);
        if (magnitudes) {
          for (int b = 0; b < bins; ++b)
            row[static_cast<size_t>(b)] = std::sqrt(std::sqrt(out[b][0] * out[b][0] + out[b][1] * out[b][1]) / N);
          benchmark::DoNotOptimize(row.data());
        }
        benchmark::DoNotOptimize(out);
      }
    }
    fftwf_free(out);
    fftwf_free(in);
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fftwf_destroy_plan(plan);
  fftwf_free(planOut);
  fftwf_free(planIn);
  return seconds;
}

void BM_FftwSameFrames60s(benchmark::State& state) {
  const std::vector<short>& x = Speech60s();
  const int threads = state.range(1) == 0 ? EveryCore() : static_cast<int>(state.range(1));
  int frames = 0;
  for (auto _ : state) {
    double seconds = FftwSeconds(x, state.range(0) != 0, &frames, threads);
    benchmark::DoNotOptimize(seconds);
  }
  state.counters["spectra"] = frames;
}
// The transform alone, and with the sonagram's values; on one thread, and one per core as the
// sonagram's second case.
BENCHMARK(BM_FftwSameFrames60s)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"values", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
#endif

void BM_LpcSpectrum512(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const std::vector<short>& x = Speech60s();
  cLpcSpectrum lpc(512, order, 1.0f);
  std::vector<short> frame(512);
  size_t at = static_cast<size_t>(kSpeechRate);
  for (auto _ : state) {
    // A new frame each time (the pre-emphasis works in place), stepping through the speech.
    std::copy(x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + 512), frame.begin());
    at = at + 882 + 512 < x.size() ? at + 882 : static_cast<size_t>(kSpeechRate);
    benchmark::DoNotOptimize(lpc.Compute(frame.data(), 0));
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LpcSpectrum512)->Arg(14)->Arg(24)->Unit(benchmark::kMicrosecond);

// The harmonic page: the spectrum of 4095 samples and its measures.
void BM_HarmonicPage4095(benchmark::State& state) {
  const std::vector<short>& x = Speech60s();
  const int n = 4095;
  size_t at = static_cast<size_t>(kSpeechRate);
  for (auto _ : state) {
    cSigFFTcompute fft(n);
    const float* X = fft.ComputeSpectrum(x.data() + at, 1);
    HnrResult r;
    ComputeHnr(kSpeechRate / 2.0f, 50, 500, X, fft.GetSpectrumSize(), 2.0f * fft.GetSize() / n, &r);
    benchmark::DoNotOptimize(r);
    at = at + 2 * n < x.size() ? at + n : static_cast<size_t>(kSpeechRate);
  }
}
BENCHMARK(BM_HarmonicPage4095)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole sonagram of the minute, the median of 5 runs, on every core and on one; beside it
// FFTW on the same frames with the same thread count, and each pair's ratio.
void PrintSonagramTime() {
  const std::vector<short>& x = Speech60s();
  const int cores = EveryCore();
  std::vector<double> ours;
  int frames = 0;
  for (int i = 0; i < 5; ++i) ours.push_back(SonagramSeconds(x, &frames, cores));
  std::printf("\nSonagram of 60 s at 44.1 kHz (8 ms window, 2 ms step, %d spectra) on %d threads: %.3f s (median of 5)\n",
              frames, cores, Median(ours));
  std::vector<double> threaded;
  for (int i = 0; i < 5; ++i) threaded.push_back(ThreadedSonagramSeconds(&frames));
  std::printf("The same through the worker thread, start to result taken (%d spectra): %.3f s (median of 5)\n",
              frames, Median(threaded));
  std::vector<double> single;
  for (int i = 0; i < 5; ++i) single.push_back(SonagramSeconds(x, &frames, 1));
  std::printf("The same on one thread: %.3f s (median of 5); %d threads are %.2f times as fast\n", Median(single),
              cores, Median(single) / Median(ours));
#ifdef TORVI_BENCH_FFTW
  for (const int threads : {1, cores}) {
    std::vector<double> fftw, fftwValues;
    for (int i = 0; i < 5; ++i) {
      fftw.push_back(FftwSeconds(x, false, &frames, threads));
      fftwValues.push_back(FftwSeconds(x, true, &frames, threads));
    }
    const double sonagram = Median(threads == 1 ? single : ours);
    std::printf("FFTW real-input transform on the same %d frames, %d thread(s): %.3f s, with the sonagram's values"
                " %.3f s\n",
                frames, threads, Median(fftw), Median(fftwValues));
    std::printf("  sonagram / FFTW on %d thread(s) each: %.2f (FFTW with the values: %.2f)\n", threads,
                sonagram / Median(fftw), sonagram / Median(fftwValues));
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSonagramTime();
  return 0;
}
