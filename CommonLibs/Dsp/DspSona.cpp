#include "DspSona.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

#include "DspFourier.h"
#include "DspRealFourier.h"
#include "DspWindowing.h"
#include "Trace.h"

namespace {

// Frames handed to a thread at a time: large enough that sharing costs nothing, small enough
// that a stop is seen within a fraction of a millisecond.
constexpr int kFramesPerBlock = 128;
constexpr int kMostThreads = 16;

short Saturate(int v) {
  return static_cast<short>(std::clamp(v, -32768, 32767));
}

// Whole samples in a span of ms at a rate, or -1 when that is no number an int holds.
int64_t SamplesIn(double ms, int rate) {
  const double v = double(rate) * ms / 1000.0;
  if (!(v >= 0) || v >= double(INT_MAX)) return -1;
  return static_cast<int64_t>(v);
}

}  // namespace

struct cSonaCompute::Worker {
  explicit Worker(int n) : fourier(n) {}
  cRealFourier fourier;
  std::vector<float> frame;
};

cSonaCompute::cSonaCompute(const short* samples, int count, int rate, int first, int last, float windowMs,
                           float stepMs, std::size_t storeBytes)
    : samples_(samples), count_(count), rate_(rate), first_(first), last_(last) {
  const int64_t frame = rate > 0 ? SamplesIn(windowMs, rate) : -1;
  const int64_t step = rate > 0 ? SamplesIn(stepMs, rate) : -1;
  if (samples == nullptr || count <= 0 || frame < 1 || step < 0 || last < first) {
    torvi::TraceText("cSonaCompute::Constructor, bad parameters");
    return;
  }
  frameSize_ = static_cast<int>(frame);
  step_ = static_cast<int>(std::max<int64_t>(step, 1));
  cSignalWindowing hamming(frameSize_);
  worker_ = MakeWorker();
  if (hamming.IsNotValid() || !worker_ || !torvi::dsp::TryResize(window_, static_cast<std::size_t>(frameSize_))) {
    torvi::TraceText("cSonaCompute::Constructor, N.E.M for FFT computer");
    return;
  }
  std::copy(hamming.GetWindow(), hamming.GetWindow() + frameSize_, window_.begin());
  binCount_ = worker_->fourier.GetSpectrumSize();
  const int64_t span = int64_t(last) - first;
  // The store's bound in frames, and the smallest multiple of the step whose frames keep to it.
  const int64_t mostFrames = std::max<int64_t>(3, static_cast<int64_t>(storeBytes / sizeof(float)) / binCount_);
  const int64_t leastStep = span / (mostFrames - 1) + 1;
  if (span / step_ + 2 > mostFrames) {
    const int64_t multiple = (leastStep + step_ - 1) / step_;
    if (multiple * step_ > INT_MAX) {
      torvi::TraceText("cSonaCompute::Constructor, bad parameters");
      return;
    }
    step_ = static_cast<int>(multiple * step_);
  }
  const int64_t frames = span / step_ + 2;
  const int64_t values = frames * binCount_;
  if (values <= INT_MAX) spectrum_.reset(new (std::nothrow) float[static_cast<std::size_t>(values)]);
  if (!spectrum_ || !torvi::dsp::TryResize(frameSum_, static_cast<std::size_t>(frames)) ||
      !torvi::dsp::TryResize(frameSquares_, static_cast<std::size_t>(frames)) ||
      !torvi::dsp::TryResize(frameMax_, static_cast<std::size_t>(frames))) {
    spectrum_.reset();
    torvi::TraceText("cSonaCompute::Constructor, N.E.M for spectrumDatas");
    return;
  }
  frameCount_ = static_cast<int>(frames);
  // Frame k starts k x step after half a frame before the span; the samples are read up to two
  // frames past its end.
  base_ = int64_t(first_) - frameSize_ / 2;
  end_ = std::min<int64_t>(count_, int64_t(last_) + 2 * int64_t(frameSize_));
  valid_ = 1;
}

cSonaCompute::~cSonaCompute() = default;

std::unique_ptr<cSonaCompute::Worker> cSonaCompute::MakeWorker() const {
  std::unique_ptr<Worker> worker(new (std::nothrow) Worker(frameSize_));
  if (!worker || worker->fourier.IsNotValid() ||
      !torvi::dsp::TryResize(worker->frame, static_cast<std::size_t>(frameSize_)))
    return nullptr;
  return worker;
}

void cSonaCompute::Prepare(int emphasis) {
  emphasis_ = emphasis == 1 ? 1 : 0;
  currentFrame_ = 0;
}

void cSonaCompute::ReadFrame(int frame, float* out) const {
  // Samples before the first one and from the end on read as zeros; with emphasis each sample
  // is the saturated difference to its successor, the last one before the end as it is.
  const int64_t start = base_ + int64_t(frame) * step_;
  const short* x = samples_;
  const int64_t end = end_;
  const int n = frameSize_;
  int p = 0;
  for (; p < n && start + p < 0; ++p) out[p] = 0.0f;
  // The run whose successors are all inside: the common case, one tight loop.
  const int inner = static_cast<int>(std::clamp<int64_t>(end - 1 - start, p, n));
  if (emphasis_ == 1) {
    for (; p < inner; ++p) out[p] = static_cast<float>(Saturate(x[start + p] - x[start + p + 1]));
  } else {
    for (; p < inner; ++p) out[p] = static_cast<float>(x[start + p]);
  }
  if (p < n && start + p == end - 1) {
    out[p] = static_cast<float>(x[start + p]);
    ++p;
  }
  for (; p < n; ++p) out[p] = 0.0f;
}

void cSonaCompute::ComputeFrame(Worker& worker, int frame) {
  ReadFrame(frame, worker.frame.data());
  float* row = spectrum_.get() + static_cast<std::size_t>(frame) * binCount_;
  worker.fourier.Compute(worker.frame.data(), window_.data(), row, cRealFourier::Output::kRootMagnitude);
  // Eight running sums side by side, so that the compiler can keep them in one vector register;
  // a frame's few hundred values sum in single precision well within the statistics' needs.
  constexpr int kLanes = 8;
  float sum[kLanes] = {}, squares[kLanes] = {}, largest[kLanes];
  std::fill(largest, largest + kLanes, row[0]);
  int i = 0;
  for (; i + kLanes <= binCount_; i += kLanes) {
    for (int l = 0; l < kLanes; ++l) {
      const float v = row[i + l];
      sum[l] += v;
      squares[l] += v * v;
      largest[l] = std::max(largest[l], v);
    }
  }
  for (; i < binCount_; ++i) {
    sum[0] += row[i];
    squares[0] += row[i] * row[i];
    largest[0] = std::max(largest[0], row[i]);
  }
  double frameSum = 0, frameSquares = 0;
  for (int l = 0; l < kLanes; ++l) {
    frameSum += sum[l];
    frameSquares += squares[l];
  }
  frameSum_[static_cast<std::size_t>(frame)] = frameSum;
  frameSquares_[static_cast<std::size_t>(frame)] = frameSquares;
  frameMax_[static_cast<std::size_t>(frame)] = *std::max_element(largest, largest + kLanes);
}

void cSonaCompute::FinishStatistics() {
  double sum = 0, squares = 0;
  float largest = -FLT_MAX;
  for (int f = 0; f < frameCount_; ++f) {
    sum += frameSum_[static_cast<std::size_t>(f)];
    squares += frameSquares_[static_cast<std::size_t>(f)];
    largest = std::max(largest, frameMax_[static_cast<std::size_t>(f)]);
  }
  const double n = double(frameCount_) * binCount_;
  const double mean = sum / n;
  const double variance = std::max(0.0, squares / n - mean * mean);
  mean_ = static_cast<float>(mean);
  stdDev_ = static_cast<float>(std::sqrt(variance));
  max_ = largest;
}

int cSonaCompute::ComputeNextFrame() {
  if (!valid_) return 1;
  if (currentFrame_ < frameCount_) {
    ComputeFrame(*worker_, currentFrame_);
    ++currentFrame_;
    return 0;
  }
  FinishStatistics();
  return 1;
}

int cSonaCompute::ComputeAll(const std::function<bool()>& stopRequested, int threads) {
  if (!valid_) return 1;
  const int from = currentFrame_;
  const int blocks = (frameCount_ - from + kFramesPerBlock - 1) / kFramesPerBlock;
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(std::min(threads, blocks), 1, kMostThreads);
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::vector<char> done(static_cast<std::size_t>(std::max(blocks, 0)), 0);
  const auto work = [&](Worker& worker, bool asks) {
    for (;;) {
      if (asks && stopRequested && stopRequested()) stop = true;
      if (stop.load(std::memory_order_relaxed)) return;
      const int block = next.fetch_add(1);
      if (block >= blocks) return;
      const int begin = from + block * kFramesPerBlock;
      const int end = std::min(frameCount_, begin + kFramesPerBlock);
      for (int f = begin; f < end; ++f) ComputeFrame(worker, f);
      done[static_cast<std::size_t>(block)] = 1;
    }
  };
  // A stop already asked for starts no helper.
  if (from < frameCount_ && stopRequested && stopRequested()) return 0;
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    std::unique_ptr<Worker> worker = MakeWorker();
    if (!worker) break;  // fewer helpers: the frames are the same
    try {
      helpers.emplace_back(work, std::ref(*worker), false);
    } catch (const std::system_error&) {
      break;
    }
    workers.push_back(std::move(worker));
  }
  work(*worker_, true);
  for (std::thread& helper : helpers) helper.join();
  // The frames done without a gap from the start count as computed.
  int block = 0;
  while (block < blocks && done[static_cast<std::size_t>(block)]) ++block;
  currentFrame_ = std::min(frameCount_, from + block * kFramesPerBlock);
  if (currentFrame_ < frameCount_) return 0;
  FinishStatistics();
  return 1;
}

int cSonaCompute::MsToFrame(float ms) const {
  // To the nearest sample: a frame's own time, as a float, may fall a hair before its sample.
  const double sample = std::nearbyint(double(ms) / 1000.0 * rate_);
  if (!(std::fabs(sample) < double(INT_MAX))) return sample > 0 ? INT_MAX / step_ : 0;
  return static_cast<int>(static_cast<int64_t>(sample) / step_);
}

float cSonaCompute::FrameToMs(int frame) const {
  if (rate_ <= 0) return 0;
  return static_cast<float>(double(frame) * 1000.0 * step_ / rate_);
}

const float* cSonaCompute::GetFrame(int frame) const {
  if (!valid_ || frame < 0 || frame >= currentFrame_) return nullptr;
  return spectrum_.get() + static_cast<std::size_t>(frame) * binCount_;
}

float cSonaCompute::GetLevelDb(int frame, float hz) const {
  const float* row = GetFrame(frame);
  if (row == nullptr) return -72.0f;
  const double at = double(hz) / (rate_ / 2.0) * binCount_;
  const int bin = at >= binCount_ ? binCount_ - 1 : (at > 0 ? static_cast<int>(at) : 0);
  const double power = double(row[bin]) * row[bin];
  return power > 0 ? static_cast<float>(20.0 * std::log10(power)) : -72.0f;
}
