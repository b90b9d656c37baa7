#include "ProsodyMelody.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "DataSignal.h"

namespace prosody {

namespace {

// Voiced records further apart than this many steps start a new stretch: a frame or two lost by
// the detector inside a vowel does not break it, a consonant or a pause does.
constexpr double kGapSteps = 3.5;
// A stretch of fewer frames is a voicing blip, not a tone.
constexpr std::size_t kLeastFrames = 5;
constexpr int kMedianHalf = 2;
// Targets added along a straight move stand at least this far apart.
constexpr double kShortestPieceMs = 100;


struct Frame {
  double ms = 0;
  double semitones = 0;
};

double ToSemitones(double hz) { return 12.0 * std::log2(hz / 100.0); }
double ToHz(double semitones) { return 100.0 * std::exp2(semitones / 12.0); }

// A running median of five (an octave jump of a frame or two goes), then a mean of three (the
// frame-to-frame jitter goes); both narrow at the stretch's ends.
void Smooth(std::vector<Frame>* frames) {
  const std::size_t n = frames->size();
  std::vector<double> median(n), window;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = i >= kMedianHalf ? i - kMedianHalf : 0;
    const std::size_t to = std::min(n - 1, i + kMedianHalf);
    window.clear();
    for (std::size_t k = from; k <= to; ++k) window.push_back((*frames)[k].semitones);
    std::sort(window.begin(), window.end());
    const std::size_t m = window.size();
    median[i] = m % 2 ? window[m / 2] : (window[m / 2 - 1] + window[m / 2]) / 2;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = i > 0 ? i - 1 : 0;
    const std::size_t to = std::min(n - 1, i + 1);
    double sum = 0;
    for (std::size_t k = from; k <= to; ++k) sum += median[k];
    (*frames)[i].semitones = sum / static_cast<double>(to - from + 1);
  }
}

// The frame of (a, b) furthest from the chord between frames a and b, and that distance.
std::pair<std::size_t, double> FurthestFromChord(const std::vector<Frame>& frames, std::size_t a, std::size_t b) {
  const Frame& p = frames[a];
  const Frame& q = frames[b];
  const double slope = (q.semitones - p.semitones) / (q.ms - p.ms);
  std::size_t worst = a;
  double distance = 0;
  for (std::size_t k = a + 1; k < b; ++k) {
    const double d = std::fabs(frames[k].semitones - (p.semitones + slope * (frames[k].ms - p.ms)));
    if (d > distance) {
      distance = d;
      worst = k;
    }
  }
  return {worst, distance};
}

// Whether the F0 of frames [a, b] lies closer to the chord between them than to the two
// half-parabolas the melody would draw between targets at a and b alone.
bool CloserToTheChord(const std::vector<Frame>& frames, std::size_t a, std::size_t b) {
  const Frame& p = frames[a];
  const Frame& q = frames[b];
  const double move = q.semitones - p.semitones;
  double line = 0, halves = 0;
  for (std::size_t k = a + 1; k < b; ++k) {
    const double u = (frames[k].ms - p.ms) / (q.ms - p.ms);
    const double s = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
    line += std::pow(frames[k].semitones - (p.semitones + move * u), 2);
    halves += std::pow(frames[k].semitones - (p.semitones + move * s), 2);
  }
  return line < halves;
}

// The frames where a line through the stretch breaks: its ends, and recursively the frame
// furthest from the chord between two breaks while that distance is above the tolerance.
std::vector<std::size_t> Breaks(const std::vector<Frame>& frames) {
  std::vector<std::size_t> breaks{0, frames.size() - 1};
  std::vector<std::pair<std::size_t, std::size_t>> open{{0, frames.size() - 1}};
  while (!open.empty()) {
    const auto [a, b] = open.back();
    open.pop_back();
    if (b <= a + 1) continue;
    const auto [worst, distance] = FurthestFromChord(frames, a, b);
    if (distance <= kMelodyToleranceSemitones) continue;
    breaks.push_back(worst);
    open.emplace_back(a, worst);
    open.emplace_back(worst, b);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

void AddStretch(std::vector<Frame> frames, std::vector<MomelPoint>* targets) {
  if (frames.size() < kLeastFrames) return;
  Smooth(&frames);
  const std::vector<std::size_t> breaks = Breaks(frames);
  const auto add = [targets](double ms, double semitones) {
    if (targets->empty() || ms > targets->back().x)
      targets->push_back({static_cast<float>(ms), static_cast<float>(ToHz(semitones))});
  };
  add(frames[breaks[0]].ms, frames[breaks[0]].semitones);
  for (std::size_t k = 1; k < breaks.size(); ++k) {
    const Frame& p = frames[breaks[k - 1]];
    const Frame& q = frames[breaks[k]];
    // Only a straight move is cut: the half-parabolas between the ends of a curved one (a
    // half-sine from a peak to a trough) follow it better than pieces of its chord would. A quick move (a step between level
    // tones) stays one piece: the melody's path over a few milliseconds weighs nothing.
    const std::size_t a = breaks[k - 1], b = breaks[k];
    const bool straight = CloserToTheChord(frames, a, b);
    const int bySize = static_cast<int>(std::ceil(std::fabs(q.semitones - p.semitones) / kMelodyLargestMoveSemitones));
    const int byLength = static_cast<int>((q.ms - p.ms) / kShortestPieceMs);
    const int pieces = straight ? std::max(1, std::min(bySize, byLength)) : 1;
    for (int j = 1; j <= pieces; ++j) {
      const std::size_t at = a + static_cast<std::size_t>(std::lround(static_cast<double>(j) * static_cast<double>(b - a) / pieces));
      add(frames[at].ms, frames[at].semitones);
    }
  }
}

}  // namespace

std::vector<MomelPoint> MelodyTargets(const PitchPeriod* periods, int count, float stepMs) {
  std::vector<MomelPoint> targets;
  if (periods == nullptr || count <= 0) return targets;
  const double gapMs = kGapSteps * (stepMs > 0 ? stepMs : 10.0f);
  std::vector<Frame> stretch;
  for (int i = 0; i < count; ++i) {
    const PitchPeriod& p = periods[i];
    if (!std::isfinite(p.f0) || !(p.f0 > torvi::momel::kMinimumF0) || !std::isfinite(p.start) ||
        !std::isfinite(p.end))
      continue;
    const double ms = (static_cast<double>(p.start) + std::max(p.end, p.start)) / 2;
    if (!stretch.empty() && ms - stretch.back().ms > gapMs) {
      AddStretch(std::move(stretch), &targets);
      stretch.clear();
    }
    if (stretch.empty() || ms > stretch.back().ms) stretch.push_back({ms, ToSemitones(p.f0)});
  }
  AddStretch(std::move(stretch), &targets);
  return targets;
}

}  // namespace prosody
