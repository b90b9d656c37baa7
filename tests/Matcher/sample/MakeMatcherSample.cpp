// matcher-sample <raw file> <rate>: writes a generated vowel sequence for the stand-in recorder
// (TORVI_PEER_SOURCE_wave, little-endian 16-bit samples at the rate of the recorder it poses as):
// 4 s of a quiet room for the silence calibration, then a man's /a/, /i/ and /u/ of 1.5 s each,
// each followed by half a second of the room.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SyntheticVoice.h"
#include "WorkstationInputs.h"

using namespace torvi::test;

namespace {

std::vector<std::int16_t> Room(int rate, double ms, std::uint32_t seed) {
  SeededNoise noise(seed);
  std::vector<std::int16_t> out(static_cast<std::size_t>(rate * ms / 1000));
  for (auto& s : out) s = static_cast<std::int16_t>((noise.Uniform() - 0.5) * 30);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <raw file> <rate>\n", argv[0]);
    return 2;
  }
  const int rate = std::atoi(argv[2]);
  if (rate < 8000 || rate > 96000) {
    std::fprintf(stderr, "rate out of range: %s\n", argv[2]);
    return 2;
  }
  std::vector<std::int16_t> speech = Room(rate, 4000, 1);
  std::uint32_t seed = 2;
  for (Vowel vowel : {Vowel::A, Vowel::I, Vowel::U}) {
    VoiceSettings s = MaleVoice(vowel);
    s.sampleRate = rate;
    s.silenceBeforeMs = 0;
    s.silenceAfterMs = 0;
    s.voicedMs = 1500;
    s.rampMs = 30;
    s.jitterPercent = 0.5;
    s.shimmerPercent = 2;
    s.hnrDb = 25;
    s.noiseColour = NoiseColour::Breath;
    s.backgroundDbfs = -70;
    s.seed = seed++;
    const SyntheticVoice voice = MakeSyntheticVoice(s);
    speech.insert(speech.end(), voice.speech.begin(), voice.speech.end());
    const std::vector<std::int16_t> room = Room(rate, 500, seed++);
    speech.insert(speech.end(), room.begin(), room.end());
  }
  if (!WriteRawSamples(argv[1], speech)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
