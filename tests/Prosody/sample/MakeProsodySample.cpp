// Writes the prosody program's sample: a speech-only recording (no F0, intensity or pause
// channel, as a recorder without analysis leaves it) of three phonations with a rising, a falling
// and a rise-fall melody, separated by pauses; then prints the truth it was made with.
//   prosody-sample <folder/name.wa1>
#include <cstdio>
#include <string>

#include "../ProsodySpeech.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: prosody-sample <recording.wa1>\n");
    return 2;
  }
  const std::string path = argv[1];
  const torvi::test::SyntheticSpeech s = torvi::test::ProsodySpeech();
  auto speech = torvi::test::SpeechSignal(s);
  speech->SetInfo("Demo SAMPLE", "[SAMPLE][Demo][1][40][speech with pauses, generated][][]");
  if (speech->WriteWSIGFile(path.c_str()) != 0) {
    std::fprintf(stderr, "prosody-sample: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %.0f ms at %d Hz\n", path.c_str(), s.DurationMs(), s.sampleRate);
  for (const auto& p : s.phonations) std::printf("  speech %.0f to %.0f ms\n", p.startMs, p.endMs);
  for (const auto& p : s.pauses) std::printf("  pause  %.0f to %.0f ms (%.0f ms)\n", p.startMs, p.endMs, p.endMs - p.startMs);
  std::printf("  melody: 110 to 180 Hz, 180 to 115 Hz, 130 to 160 Hz\n");
  return 0;
}
