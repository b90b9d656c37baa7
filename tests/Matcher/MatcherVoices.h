// The speech the vowel feedback tests feed the program: the two recorders' block sizes and rates,
// a quiet room, blocks of sustained synthetic vowels, and the vowel target nearest to a pair of
// formants.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "GraphF1F2.h"
#include "SyntheticVoice.h"

namespace torvi::test {

struct Pose {
  const char* name;
  unsigned rate;
  int blockSamples;
  std::uint32_t periodMs;
};
inline const Pose kBoard{"board", 25000, 2048, 82};
inline const Pose kSoundCard{"soundcard", 22050, 1500, 68};

// Quiet room noise: uniform, about -66 dBFS.
inline std::vector<std::int16_t> RoomNoise(std::size_t count, std::uint32_t seed) {
  SeededNoise noise(seed);
  std::vector<std::int16_t> out(count);
  for (auto& s : out) s = static_cast<std::int16_t>(std::lround((noise.Uniform() - 0.5) * 30));
  return out;
}

// `blocks` blocks of a sustained adult male vowel, taken from the middle of its phonation. With
// white aspiration noise, or breath noise 5 dB stronger, the envelope of an occasional /u/ frame
// shows F2 as a shoulder of F1 (or as a one-bin rise right after a valley, which the picking
// skips) and F2 then reads F3.
inline std::vector<std::int16_t> VowelBlocks(Vowel vowel, const Pose& pose, int blocks, std::uint32_t seed) {
  VoiceSettings s = MaleVoice(vowel);
  s.sampleRate = static_cast<int>(pose.rate);
  s.silenceBeforeMs = 0;
  s.silenceAfterMs = 0;
  s.voicedMs = 1200;
  s.jitterPercent = 0.5;
  s.shimmerPercent = 2;
  // Breath noise shaped by the vocal tract, as in a healthy voice.
  s.hnrDb = 25;
  s.noiseColour = NoiseColour::Breath;
  s.backgroundDbfs = -70;
  s.seed = seed;
  const SyntheticVoice voice = MakeSyntheticVoice(s);
  const std::size_t from = static_cast<std::size_t>(pose.rate / 5);  // 200 ms in
  const std::size_t count = static_cast<std::size_t>(blocks * pose.blockSamples);
  return std::vector<std::int16_t>(voice.speech.begin() + static_cast<long>(from),
                                   voice.speech.begin() + static_cast<long>(from + count));
}

inline void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The vowel target nearest to the formants, on the chart's logarithmic scales.
inline int NearestTarget(float f1, float f2) {
  int best = -1;
  double distance = 1e9;
  for (int i = 0; i < kVowelTargetCount; ++i) {
    const VowelTarget& t = VowelTargetTable[static_cast<std::size_t>(i)];
    const double d = std::hypot(std::log(f1 / t.f1Mean), std::log(f2 / t.f2Mean));
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  return best;
}
constexpr int kTargetI = 0, kTargetA = 3, kTargetU = 6;

}  // namespace torvi::test
