// Speech signals made from the synthetic voices, as a recorder would store them.
#pragma once

#include <memory>

#include "DataSignal.h"
#include "SyntheticVoice.h"

namespace torvi::test {

inline std::unique_ptr<DataSignal> SpeechSignal(const SyntheticVoice& voice) {
  auto speech = std::make_unique<DataSignal>();
  speech->InitSamples(static_cast<unsigned>(voice.sampleRate), static_cast<unsigned>(voice.speech.size()),
                      voice.speech.data());
  return speech;
}

// The demo's sustained vowel: a man's /a/ at 130 Hz with a little jitter, shimmer and breath.
inline VoiceSettings SampleVowel() {
  VoiceSettings s = MaleVoice(Vowel::A);
  s.sampleRate = 22050;
  s.f0Hz = s.f0EndHz = 130;
  s.silenceBeforeMs = 250;
  s.voicedMs = 2000;
  s.silenceAfterMs = 250;
  s.jitterPercent = 0.8;
  s.shimmerPercent = 4;
  s.hnrDb = 22;
  s.rampMs = 30;
  s.seed = 15;
  return s;
}

}  // namespace torvi::test
