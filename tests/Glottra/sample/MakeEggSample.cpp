// Writes the EGG program's sample: speech with pauses, its intensity and a piecewise-linear EGG
// on the speech's own glottal cycles, as a recorder leaves them (F0 is left to the program), then
// prints the truth the recording was made with.
//   glottra-sample <folder/name>     writes folder/name.wa1, .int and .egg
#include <cstdio>
#include <string>

#include "../EggRecording.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: glottra-sample <folder/name>\n");
    return 2;
  }
  std::string stem = argv[1];
  const std::size_t dot = stem.find_last_of('.');
  const std::size_t slash = stem.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem = stem.substr(0, dot);
  const torvi::test::EggRecording r = torvi::test::MakeEggRecording(torvi::test::EggSampleLayout());
  if (!torvi::test::WriteEggRecording(r, stem, false)) {
    std::fprintf(stderr, "glottra-sample: cannot write %s\n", stem.c_str());
    return 1;
  }
  std::printf("%s.wa1: %.1f s at %d Hz, speech, intensity and EGG\n", stem.c_str(), r.DurationMs() / 1000,
              r.speech.sampleRate);
  for (std::size_t i = 0; i < r.speech.phonations.size(); ++i) {
    const auto& p = r.speech.phonations[i];
    std::printf("phonation %zu: %.0f to %.0f ms; mean F0 %.2f Hz, jitter factor %.2f %%, closed quotient %.3f at "
                "level 0.35\n",
                i + 1, p.startMs, p.endMs, r.TrueMeanF0(p.startMs, p.endMs), r.TrueJitterFactor(p.startMs, p.endMs),
                r.TrueClosedQuotient(p.startMs, p.endMs, 0.35));
  }
  for (const auto& pause : r.speech.pauses) std::printf("pause: %.0f to %.0f ms\n", pause.startMs, pause.endMs);
  return 0;
}
