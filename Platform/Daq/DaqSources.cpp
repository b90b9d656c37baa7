// The simulated inputs: each a function of time, so that an input read by several list entries
// of a scan comes out as one signal at the higher rate, and a buffer boundary never shows.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sstream>
#include <vector>

#include "DaqSimulation.h"
#include "FileIo.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::daq {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kMaxReplayRate = 10e6;

class Constant : public Source {
 public:
  explicit Constant(double value) : value_(value) {}
  double At(double) const override { return value_; }

 private:
  double value_;
};

class Sine : public Source {
 public:
  Sine(double hz, double amplitude, double offset) : hz_(hz), amplitude_(amplitude), offset_(offset) {}
  double At(double t) const override { return offset_ + amplitude_ * std::sin(kTwoPi * hz_ * t); }

 private:
  double hz_, amplitude_, offset_;
};

// Cycles of a voice whose F0 glides slowly: F0(t) = f0 (1 + glide sin(2 pi t / period)); the
// phase is its integral, so every cycle follows the last without a jump.
class GlidingCycles : public Source {
 public:
  enum class Shape { Tone, Pulse, Sine };
  GlidingCycles(Shape shape, double f0, double amplitude, double offset, double glide, double period)
      : shape_(shape), f0_(f0), amplitude_(amplitude), offset_(offset), glide_(glide), period_(period > 0 ? period : 1) {}
  double At(double t) const override {
    const double cycles = f0_ * (t + glide_ * period_ / kTwoPi * (1 - std::cos(kTwoPi * t / period_)));
    const double phase = cycles - std::floor(cycles);
    double v = 0;
    switch (shape_) {
      case Shape::Sine:
        v = std::sin(kTwoPi * phase);
        break;
      case Shape::Tone:
        // Harmonics falling by 1/h, scaled so the peak stays within the amplitude.
        for (int h = 1; h <= 10; ++h) v += std::sin(kTwoPi * h * phase) / h;
        v /= 1.9;
        break;
      case Shape::Pulse:
        // Contact during the first 40 % of each cycle, rising and falling smoothly.
        v = phase < 0.4 ? 0.5 * (1 - std::cos(kTwoPi * phase / 0.4)) : 0.0;
        v = 2 * v - 1;
        break;
    }
    return offset_ + amplitude_ * v;
  }

 private:
  Shape shape_;
  double f0_, amplitude_, offset_, glide_, period_;
};

// White noise as a function of the instant (to the nanosecond), so it needs no state.
class Noise : public Source {
 public:
  Noise(double amplitude, double offset, std::uint64_t seed) : amplitude_(amplitude), offset_(offset), seed_(seed) {}
  double At(double t) const override {
    std::uint64_t x = static_cast<std::uint64_t>(std::llround(t * 1e9)) + seed_ * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    const double u = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
    return offset_ + amplitude_ * (2 * u - 1);
  }

 private:
  double amplitude_, offset_;
  std::uint64_t seed_;
};

class Breath : public Source {
 public:
  Breath(double mean, double amplitude, double period, double offset)
      : mean_(mean), amplitude_(amplitude), period_(period > 0 ? period : 1), offset_(offset) {}
  double At(double t) const override { return offset_ + mean_ + amplitude_ * std::sin(kTwoPi * t / period_); }

 private:
  double mean_, amplitude_, period_, offset_;
};

class Replay : public Source {
 public:
  Replay(std::vector<std::int16_t> samples, double rate, double gain)
      : samples_(std::move(samples)), rate_(rate), gain_(gain) {}
  double At(double t) const override {
    if (samples_.empty()) return 0;
    const auto index = static_cast<std::int64_t>(std::floor(t * rate_ + 1e-9));
    const auto n = static_cast<std::int64_t>(samples_.size());
    return gain_ * samples_[static_cast<std::size_t>(((index % n) + n) % n)];
  }

 private:
  std::vector<std::int16_t> samples_;
  double rate_, gain_;
};

std::vector<std::int16_t> ReadRawFile(const std::string& path) {
  std::vector<std::int16_t> samples;
  auto file = io::File::Open(path, io::OpenMode::Read);
  if (!file) {
    TraceFormat("DAQ: source file %s cannot be read, the input stays silent\n", path.c_str());
    return samples;
  }
  const std::int64_t size = file->Size();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
  if (!file->ReadExact(bytes.data(), bytes.size())) {
    TraceFormat("DAQ: source file %s cannot be read, the input stays silent\n", path.c_str());
    return samples;
  }
  samples.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

}  // namespace

std::unique_ptr<Source> MakeSource(const std::string& spec, std::string* why) {
  std::istringstream in(spec);
  in.imbue(std::locale::classic());
  std::string kind;
  in >> kind;
  std::vector<double> a;
  std::string path;
  if (kind == "file") in >> path;
  for (double v; in >> v;) a.push_back(v);
  const bool trailing = !in.eof();
  auto arg = [&](std::size_t i, double def) { return i < a.size() ? a[i] : def; };
  auto need = [&](std::size_t lo, std::size_t hi) { return !trailing && a.size() >= lo && a.size() <= hi; };

  // Values that become integers must fit them: a seed is a whole number from 0 to 2^53, a
  // replay rate at most 10 MHz (a sample index past the 64-bit range would be undefined).
  std::string refusal;
  for (double v : a) {
    if (!std::isfinite(v)) refusal = std::to_string(v) + " is no finite number";
  }
  if (kind == "noise" && a.size() >= 3 && !(a[2] >= 0 && a[2] <= 9007199254740992.0 && a[2] == std::floor(a[2]))) {
    refusal = "the noise seed must be a whole number from 0 to 9007199254740992";
  }
  if (kind == "file" && !a.empty() && !(a[0] > 0 && a[0] <= kMaxReplayRate)) {
    refusal = "the replay rate must be above 0 and at most 10000000 Hz";
  }
  if (!refusal.empty()) {
    // The simulated board's set-up is edited by hand: told where it is read, whatever the trace.
    TraceFormat("DAQ: unreadable source \"%s\": %s\n", spec.c_str(), refusal.c_str());
    std::fprintf(stderr, "daq.ini: source \"%s\" refused: %s\n", spec.c_str(), refusal.c_str());
    if (why != nullptr) *why = refusal + "; the input keeps its built-in signal";
    return nullptr;
  }

  std::unique_ptr<Source> source;
  if (kind == "constant" && need(1, 1)) {
    source = std::make_unique<Constant>(a[0]);
  } else if (kind == "sine" && need(2, 3)) {
    source = std::make_unique<Sine>(a[0], a[1], arg(2, 0));
  } else if (kind == "noise" && need(1, 3)) {
    source = std::make_unique<Noise>(a[0], arg(1, 0), static_cast<std::uint64_t>(arg(2, 1)));
  } else if (kind == "breath" && need(3, 4)) {
    source = std::make_unique<Breath>(a[0], a[1], a[2], arg(3, 0));
  } else if ((kind == "tone" || kind == "pulse" || kind == "f0sine") && need(2, 5) && a[0] > 0) {
    const auto shape = kind == "tone" ? GlidingCycles::Shape::Tone
                       : kind == "pulse" ? GlidingCycles::Shape::Pulse
                                         : GlidingCycles::Shape::Sine;
    source = std::make_unique<GlidingCycles>(shape, a[0], a[1], arg(2, 0), arg(3, 0.05), arg(4, 3.0));
  } else if (kind == "file" && !path.empty() && need(0, 2) && arg(0, 25000) > 0) {
    if (path.front() != '/') path = sys::ConfigFolder() + "/" + path;
    std::vector<std::int16_t> samples = ReadRawFile(path);
    if (samples.empty() && why != nullptr) *why = "the file " + path + " cannot be read; the input stays silent";
    source = std::make_unique<Replay>(std::move(samples), arg(0, 25000), arg(1, 1));
  }
  if (!source) {
    TraceFormat("DAQ: unreadable source \"%s\"\n", spec.c_str());
    if (why != nullptr) *why = "it names no source; the input keeps its built-in signal";
  }
  return source;
}

std::string BuiltInSource(int channel, int listSize) {
  if (listSize > 16) {
    // The 32-channel boards carry the 16-channel wiring on their even channels.
    if (channel % 2 != 0) return "constant 0";
    channel /= 2;
  }
  switch (channel) {
    case 0: case 4: case 8: case 12:  // speech
      return "tone 120 12000 40 0.08 2.5";
    case 1: case 9:  // intensity
      return "tone 120 8000 -30 0.08 2.5";
    case 2: case 6: case 10: case 14:  // EGG of the same cycles
      return "pulse 120 10000 60 0.08 2.5";
    case 3:  // oral airflow
      return "breath 4000 2500 4 300";
    case 5:  // F0
      return "f0sine 120 6000 -50 0.08 2.5";
    case 7:  // nasal airflow
      return "breath 600 400 4 -200";
    case 11:  // intra-oral pressure
      return "breath 2000 1500 4 150";
    case 13:  // auxiliary
      return "constant 80";
    case 15:  // sub-glottal pressure
      return "breath 5000 1000 4 -120";
    default:
      return "constant 0";
  }
}

}  // namespace torvi::daq
