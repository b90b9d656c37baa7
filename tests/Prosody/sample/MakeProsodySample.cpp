// Writes the prosody program's sample: a speech-only recording (no F0, intensity or pause
// channel, as a recorder without analysis leaves it) of three phonations with a rising, a falling
// and a rise-fall melody, separated by pauses; then prints the truth it was made with. Beside the
// recording it writes the program's document, which names only the patient (the program finds
// its pauses by itself), so that the program's Open dialog shows the sample.
//   prosody-sample <folder/name.kod|folder/name.wa1>     writes folder/name.wa1 and .kod
#include <cstdio>
#include <string>

#include "../ProsodySpeech.h"
#include "DataExperiment.h"
#include "LibPatientInfo.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: prosody-sample <folder/name.kod|folder/name.wa1>\n");
    return 2;
  }
  std::string stem = argv[1];
  const std::size_t dot = stem.find_last_of('.');
  const std::size_t slash = stem.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem = stem.substr(0, dot);
  const std::string path = stem + ".wa1";
  const char* patient = "[SAMPLE][Demo][1][40][speech with pauses, generated][][]";
  const torvi::test::SyntheticSpeech s = torvi::test::ProsodySpeech();
  auto speech = torvi::test::SpeechSignal(s);
  speech->SetInfo("Demo SAMPLE", patient);
  if (speech->WriteWSIGFile(path.c_str()) != 0) {
    std::fprintf(stderr, "prosody-sample: cannot write %s\n", path.c_str());
    return 1;
  }
  LibPatientInfo subject;
  subject.FromString(patient);
  DataExperiment keys;
  keys.SetString("SUBJECT", subject.ToString());
  if (!keys.Save((stem + ".kod").c_str())) {
    std::fprintf(stderr, "prosody-sample: cannot write %s.kod\n", stem.c_str());
    return 1;
  }
  std::printf("%s.kod: the document of the recording\n", stem.c_str());
  std::printf("%s: %.0f ms at %d Hz\n", path.c_str(), s.DurationMs(), s.sampleRate);
  for (const auto& p : s.phonations) std::printf("  speech %.0f to %.0f ms\n", p.startMs, p.endMs);
  for (const auto& p : s.pauses) std::printf("  pause  %.0f to %.0f ms (%.0f ms)\n", p.startMs, p.endMs, p.endMs - p.startMs);
  std::printf("  melody: 110 to 180 Hz, 180 to 115 Hz, 130 to 160 Hz\n");
  return 0;
}
