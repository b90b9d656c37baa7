// Writes the demo's sample recording: a sustained vowel with known F0, jitter, shimmer and noise,
// as a speech-only signal file, and prints the truth it was made with.
//   timbrix-sample <file.wsig>
#include <cstdio>

#include "../VoiceSignals.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: timbrix-sample <file.wsig>\n");
    return 2;
  }
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  auto speech = torvi::test::SpeechSignal(voice);
  speech->SetInfo("Sustained vowel /a/", "Generated: 130 Hz, jitter 0.8 %, shimmer 4 %, HNR 22 dB");
  if (speech->WriteWSIGFile(argv[1]) != 0) {
    std::fprintf(stderr, "timbrix-sample: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %.1f s at %d Hz; F0 %.1f Hz, jitter %.2f %%, shimmer %.2f %%, HNR %.1f dB\n", argv[1],
              voice.DurationMs() / 1000, voice.sampleRate, voice.MeanF0(voice.phonationStartMs + 100,
              voice.phonationEndMs - 100), voice.LocalJitterPercent(), voice.LocalShimmerPercent(), voice.HnrDb());
  return 0;
}
