// The demo's sample vowel; SyntheticSpeech.h (tests/fixtures) turns voices into speech channels.
#pragma once

#include "SyntheticSpeech.h"
#include "SyntheticVoice.h"

namespace torvi::test {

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

// The benchmarks' recording: 10 s at 44.1 kHz of a man's sustained /a/ between short silences.
inline VoiceSettings TenSecondVowel() {
  VoiceSettings s = MaleVoice(Vowel::A);
  s.sampleRate = 44100;
  s.silenceBeforeMs = 250;
  s.voicedMs = 9500;
  s.silenceAfterMs = 250;
  s.jitterPercent = 0.8;
  s.shimmerPercent = 4;
  s.hnrDb = 22;
  s.seed = 21;
  return s;
}

}  // namespace torvi::test
