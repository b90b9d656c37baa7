// FFT and filter throughput in samples per second: FFT frames of the spectra, and the filters
// over a minute of speech-rate signal (60 s at 44.1 kHz).
#include <benchmark/benchmark.h>

#include <vector>

#include "DspFiltering.h"
#include "DspFourier.h"
#include "DspSigfft.h"
#include "ToneFixtures.h"

namespace {

constexpr float kRate = 44100.0f;
// One minute in samples, 2,646,000, which is also the item count FilterMinute reports per pass.
constexpr int kMinute = 60 * 44100;

// Sums a 180 Hz tone and its seventh harmonic, 1260 Hz. Their peaks add up to at most 6000 + 2000
// = 8000, so the cast back to short cannot overflow.
std::vector<short> Voice(int count) {
  auto samples = torvi::test::MakeTone(180.0, kRate, count, 6000.0);
  const auto harmonic = torvi::test::MakeTone(1260.0, kRate, count, 2000.0);
  for (int i = 0; i < count; ++i) samples[i] = static_cast<short>(samples[i] + harmonic[i]);
  return samples;
}

void BM_ForwardFFT(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  cFourier fourier(n);
  std::vector<FftComplex> frame(n);
  for (int i = 0; i < n; ++i) frame[i] = {static_cast<float>(i % 97), 0.0f};
  for (auto _ : state) {
    fourier.ForwardFFT(frame.data(), 1);
    benchmark::DoNotOptimize(frame.data());
    // Makes the compiler treat the frame as read after each pass, so the transform's writes cannot
    // be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ForwardFFT)->Arg(1024)->Arg(4096);

void BM_ComputeSpectrum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Built before the loop, so the constructor's cost stays out of the measured time.
  cSigFFTcompute spectrum(n);
  const auto frame = Voice(n);
  for (auto _ : state) benchmark::DoNotOptimize(spectrum.ComputeSpectrum(frame.data(), 1));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComputeSpectrum)->Arg(1024)->Arg(4096);

// One minute through the filter; `run` is the call under test.
template <class Run>
void FilterMinute(benchmark::State& state, Run run) {
  // Both buffers are allocated once, outside the timing. Each pass reads the same input, so `run`
  // must leave it unchanged.
  const auto in = Voice(kMinute);
  std::vector<short> out(kMinute);
  for (auto _ : state) {
    run(in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kMinute);
}

void BM_ButterworthBandPass(benchmark::State& state) {
  const Filterng filter;
  FilterMinute(state, [&](const short* in, short* out) {
    // The benchmark's argument, 4 or 8, goes in last; the band of 50 to 3000 Hz keeps both
    // partials of Voice.
    filter.BilinearFilter(50.0f, 3000.0f, kRate, kMinute, in, out, 2, 0, static_cast<int>(state.range(0)));
  });
}
BENCHMARK(BM_ButterworthBandPass)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FirBandPass(benchmark::State& state) {
  Filterng filter(static_cast<int>(state.range(0)));
  FilterMinute(state, [&](const short* in, short* out) {
    // The upper edge of 1000 Hz lies between the two partials: 180 Hz is passed, 1260 Hz is not.
    filter.bandPassSignalFiltering(50.0f, 1000.0f, kRate, kMinute, in, out);
  });
}
// The overlap-add cost per sample grows with log L only.
BENCHMARK(BM_FirBandPass)->Arg(255)->Arg(1023)->Arg(4095)->Unit(benchmark::kMillisecond);

void BM_QuickLowPass(benchmark::State& state) {
  const Filterng filter;
  FilterMinute(state, [&](const short* in, short* out) {
    // A cut-off of 100 Hz lies below both partials and 2000 Hz above both.
    filter.QuickLowPassSignalFiltering(static_cast<float>(state.range(0)), kRate, kMinute, in, out);
  });
}
// The running means cost the same whatever the cut-off.
BENCHMARK(BM_QuickLowPass)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_HighPass4Butterworth(benchmark::State& state) {
  const Filterng filter;
  std::vector<short> work(kMinute);
  FilterMinute(state, [&](const short* in, short* out) {
    // The filter gets a scratch copy because the shared input is const. The copy runs inside the
    // timed call, so the reported time includes moving about 5 MB per pass.
    std::copy(in, in + kMinute, work.begin());
    filter.HighPass4Butterworth(50.0f, kRate, kMinute, work.data(), out);
  });
}
BENCHMARK(BM_HighPass4Butterworth)->Unit(benchmark::kMillisecond);

}  // namespace
