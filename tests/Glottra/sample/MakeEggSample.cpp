// Writes the EGG program's sample: speech with pauses, its intensity and a piecewise-linear EGG
// on the speech's own glottal cycles, as a recorder leaves them (F0 is left to the program), then
// prints the truth the recording was made with. Beside the recording it writes the program's
// document, which names only the patient (the program finds its zone by itself), so that the
// program's Open dialog shows the sample.
//   glottra-sample <folder/name[.kul]>     writes folder/name.wa1, .int, .egg and .kul
#include <cstdio>
#include <string>

#include "../EggRecording.h"
#include "DataExperiment.h"
#include "LibPatientInfo.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: glottra-sample <folder/name[.kul]>\n");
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
  LibPatientInfo subject;
  subject.FromString("[SAMPLE][Demo][1][40][sustained vowels with EGG, generated][][]");
  DataExperiment keys;
  keys.SetString("SUBJECT", subject.ToString());
  if (!keys.Save((stem + ".kul").c_str())) {
    std::fprintf(stderr, "glottra-sample: cannot write %s.kul\n", stem.c_str());
    return 1;
  }
  std::printf("%s.kul: the document of the recording\n", stem.c_str());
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
