// Writes the demo's sample: a sustained vowel with known F0, jitter, shimmer and noise, as a
// sound-card recorder leaves it (speech, and the F0 with its periods and the intensity derived
// from it), and beside it the voice quality profile's document, whose analysis zone (the
// standard one, centred on the recording) the program measures when it opens it, and its patient;
// then prints the truth of the zone's cycles as the tables show their measures.
//   timbrix-sample <folder/name.kta>     writes folder/name.wa1, .f0, .int and .kta
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "../PrintedVoice.h"
#include "../VoiceSignals.h"
#include "LibPatientInfo.h"
#include "DataExperiment.h"
#include "TimbrixMeasures.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: timbrix-sample <document.kta>\n");
    return 2;
  }
  const std::string document = argv[1];
  const std::size_t dot = document.find_last_of('.');
  const std::string stem = dot == std::string::npos ? document : document.substr(0, dot);
  const std::string recording = stem + ".wa1";
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  auto speech = torvi::test::SpeechSignal(voice);
  std::unique_ptr<DataSignal> f0(TimbrixMeasures::DeriveF0Signal(*speech, 400, nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  if (!f0 || !intensity) {
    std::fprintf(stderr, "timbrix-sample: no F0 in the generated vowel\n");
    return 1;
  }
  const char* patient = "[SAMPLE][Demo][1][40][sustained /a/, generated 130 Hz][][]";
  for (auto [signal, extension] : {std::pair{speech.get(), ".wa1"}, {f0.get(), ".f0"}, {intensity.get(), ".int"}}) {
    signal->SetInfo("Demo SAMPLE", patient);
    if (signal->WriteWSIGFile((stem + extension).c_str()) != 0) {
      std::fprintf(stderr, "timbrix-sample: cannot write %s%s\n", stem.c_str(), extension);
      return 1;
    }
  }
  const float zone = 1000;
  DataExperiment keys;
  const float start = speech->GetDuration() / 2 - zone / 2;
  keys.SetFloat("CURSORPOS", start);
  keys.SetFloat("CURSORDURATION", zone);
  // The document names its patient, as the program saves it, for the file dialog's panel.
  LibPatientInfo subject;
  subject.FromString(patient);
  keys.SetString("SUBJECT", subject.ToString());
  if (!keys.Save((stem + ".kta").c_str())) {
    std::fprintf(stderr, "timbrix-sample: cannot write %s.kta\n", stem.c_str());
    return 1;
  }
  // The truth over the cycles of the zone, in the measures and units of the program's tables.
  torvi::test::PrintedReading truth;
  torvi::test::TruthInZone(voice, start, zone, truth);
  std::printf("%s: %.1f s at %d Hz; in the zone [%.0f;%.0f ms]: F0 %.2f Hz, jitter ratio %.2f ‰, jitter factor %.2f %%, "
              "absolute shimmer %.2f dB, HNR %.2f dB\n",
              recording.c_str(), voice.DurationMs() / 1000, voice.sampleRate, start, start + zone, truth.trueF0,
              truth.trueJitterRatio, truth.trueJitter, truth.trueShimmerDb, truth.trueHnrDb);
  return 0;
}
