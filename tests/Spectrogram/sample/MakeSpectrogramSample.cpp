// Writes the spectrogram's sample recordings at 22050 Hz, as a sound-card recorder leaves them:
// a vowel whose F0 glides from 110 to 260 Hz, and a voiced-unvoiced sequence (three vowels with
// hiss between them), each with the spectrogram's document beside it, whose zone cursor sits in
// the middle of the first phonation; then prints what they hold.
//   spectrogram-sample <folder>     writes folder/glide.wa1, glide.kry, sequence.wa1, sequence.kry
#include <cmath>
#include <cstdio>
#include <string>

#include "DataExperiment.h"
#include "SyntheticSpeech.h"

namespace {

using torvi::test::VoiceSettings;

constexpr int kRate = 22050;

VoiceSettings Phonation(torvi::test::Vowel vowel, double f0, double f0End, double ms, std::uint32_t seed) {
  VoiceSettings s = torvi::test::MaleVoice(vowel);
  s.sampleRate = kRate;
  s.contour = f0 == f0End ? torvi::test::F0Contour::Constant : torvi::test::F0Contour::Glide;
  s.f0Hz = f0;
  s.f0EndHz = f0End;
  s.voicedMs = ms;
  s.rampMs = 30;
  s.jitterPercent = 0.4;
  s.shimmerPercent = 2;
  s.hnrDb = 28;
  s.seed = seed;
  return s;
}

// Hiss in each pause: white noise differenced twice, so that its energy lies high as a
// fricative's does.
void AddHiss(torvi::test::SyntheticSpeech& speech, std::uint32_t seed) {
  std::uint32_t state = seed;
  for (const torvi::test::PauseInterval& pause : speech.pauses) {
    const auto from = static_cast<std::size_t>(pause.startMs * kRate / 1000 + kRate * 0.03);
    const auto to = std::min(speech.speech.size(), static_cast<std::size_t>(pause.endMs * kRate / 1000 - kRate * 0.03));
    double previous = 0, previous2 = 0;
    for (std::size_t i = from; i < to; ++i) {
      state = state * 1664525u + 1013904223u;
      const double white = (double(state >> 8) / double(1u << 24) - 0.5) * 2;
      const double hiss = white - 2 * previous + previous2;
      previous2 = previous;
      previous = white;
      const double envelope = std::sin(M_PI * double(i - from) / double(to - from));
      speech.speech[i] = static_cast<std::int16_t>(std::lround(speech.speech[i] + 1800 * envelope * hiss));
    }
  }
}

bool Write(const torvi::test::SyntheticSpeech& speech, const std::string& stem, float zoneMs, const char* what) {
  auto signal = torvi::test::SpeechSignal(speech);
  signal->SetInfo("Sample SPECTROGRAM", "[SAMPLE][Spectrogram][1][40][generated speech][][]");
  if (signal->WriteWSIGFile((stem + ".wa1").c_str()) != 0) {
    std::fprintf(stderr, "spectrogram-sample: cannot write %s.wa1\n", stem.c_str());
    return false;
  }
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", zoneMs);
  if (!keys.Save((stem + ".kry").c_str())) {
    std::fprintf(stderr, "spectrogram-sample: cannot write %s.kry\n", stem.c_str());
    return false;
  }
  std::printf("%s.wa1: %.2f s at %d Hz, %s; zone cursor at %.0f ms\n", stem.c_str(), speech.DurationMs() / 1000,
              kRate, what, static_cast<double>(zoneMs));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: spectrogram-sample <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  torvi::test::SpeechLayout glide;
  glide.sampleRate = kRate;
  glide.phonations = {Phonation(torvi::test::Vowel::A, 110, 260, 1800, 3)};
  glide.pausesMs = {250, 250};
  glide.backgroundDbfs = -70;
  const auto glideSpeech = torvi::test::MakeSyntheticSpeech(glide);

  torvi::test::SpeechLayout sequence;
  sequence.sampleRate = kRate;
  sequence.phonations = {Phonation(torvi::test::Vowel::A, 140, 140, 450, 5),
                         Phonation(torvi::test::Vowel::I, 150, 125, 450, 6),
                         Phonation(torvi::test::Vowel::U, 130, 150, 450, 7)};
  sequence.pausesMs = {200, 220, 220, 200};
  sequence.backgroundDbfs = -70;
  auto sequenceSpeech = torvi::test::MakeSyntheticSpeech(sequence);
  AddHiss(sequenceSpeech, 11);

  const bool ok = Write(glideSpeech, folder + "/glide", 250 + 400, "/a/ gliding from 110 to 260 Hz") &&
                  Write(sequenceSpeech, folder + "/sequence", 200 + 200, "/a/ /i/ /u/ with hiss between them");
  return ok ? 0 : 1;
}
