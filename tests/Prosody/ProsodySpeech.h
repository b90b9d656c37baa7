// Generated speech for the prosody program's tests and sample: phonations with a rising then a
// falling melody, separated by pauses, with silence at both ends over a faint background; or a
// steady vowel with no silence at all.
#pragma once

#include <vector>

#include "SyntheticSpeech.h"

namespace torvi::test {

// Three phonations (a rise, a fall, a rise-fall) with pauses of `pausesMs` around and between
// them (leading, two inner, trailing).
inline SyntheticSpeech ProsodySpeech(std::vector<double> pausesMs = {300, 250, 480, 300}, int rate = 22050) {
  SpeechLayout layout;
  layout.sampleRate = rate;
  layout.backgroundDbfs = -70;
  layout.seed = 62;
  VoiceSettings rise = MaleVoice(Vowel::A);
  rise.contour = F0Contour::Glide;
  rise.f0Hz = 110;
  rise.f0EndHz = 180;
  rise.voicedMs = 900;
  rise.rampMs = 20;
  rise.hnrDb = 30;
  rise.jitterPercent = 0.5;
  rise.seed = 1;
  VoiceSettings fall = rise;
  fall.f0Hz = 180;
  fall.f0EndHz = 115;
  fall.vowel = Vowel::O;
  fall.seed = 2;
  VoiceSettings last = rise;
  last.f0Hz = 130;
  last.f0EndHz = 160;
  last.vowel = Vowel::E;
  last.seed = 3;
  layout.phonations = {rise, fall, last};
  layout.pausesMs = std::move(pausesMs);
  return MakeSyntheticSpeech(layout);
}

// A vowel sustained from the first sample to the last.
inline SyntheticSpeech SteadyVowel(int rate = 22050, double voicedMs = 1200) {
  SpeechLayout layout;
  layout.sampleRate = rate;
  layout.backgroundDbfs = -70;
  VoiceSettings v = FemaleVoice(Vowel::A);
  v.f0Hz = 210;
  v.voicedMs = voicedMs;
  v.rampMs = 5;
  v.hnrDb = 30;
  layout.phonations = {v};
  layout.pausesMs = {0, 0};
  return MakeSyntheticSpeech(layout);
}

}  // namespace torvi::test
