// Writes an input for trying the sound-card recorder without a sound card: a sustained vowel and
// the EGG of the same glottal cycles, interleaved as two 16-bit channels at 22050 Hz, and an ALSA
// configuration naming that file as the capture device "tapiro_sample" (ALSA's file plugin over
// its null device); the vowel alone as one channel is the device "tapiro_sample_speech", for the
// recordings of speech only. Then prints how to use them and the F0 the vowel was made with.
//   tapiro-sample <folder>     writes folder/tapiro-input.raw, folder/tapiro-speech.raw and
//                              folder/alsa/asoundrc
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <utility>
#include <string>

#include "SyntheticVoice.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tapiro-sample <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string input = folder + "/tapiro-input.raw";
  const std::string speech = folder + "/tapiro-speech.raw";
  const std::string alsa = folder + "/alsa";
  ::mkdir(folder.c_str(), 0700);
  ::mkdir(alsa.c_str(), 0700);

  torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
  settings.sampleRate = 22050;
  settings.f0Hz = 220;
  settings.silenceBeforeMs = 0;
  settings.voicedMs = 4000;
  settings.silenceAfterMs = 200;
  settings.jitterPercent = 0.5;
  settings.shimmerPercent = 2;
  settings.hnrDb = 25;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(settings);

  std::ofstream raw(input, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < voice.speech.size(); ++i) {
    const std::int16_t frame[2] = {voice.speech[i], i < voice.egg.size() ? voice.egg[i] : std::int16_t{0}};
    raw.write(reinterpret_cast<const char*>(frame), sizeof frame);
  }
  std::ofstream mono(speech, std::ios::binary | std::ios::trunc);
  mono.write(reinterpret_cast<const char*>(voice.speech.data()), static_cast<std::streamsize>(voice.speech.size() * 2));
  std::ofstream rc(alsa + "/asoundrc", std::ios::trunc);
  for (const auto& [name, file] : {std::pair<std::string, std::string>{"tapiro_sample", input}, {"tapiro_sample_speech", speech}}) {
    rc << "pcm." << name << " {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << file
       << "\"\n  format \"raw\"\n}\n";
  }
  if (!raw || !mono || !rc) {
    std::fprintf(stderr, "tapiro-sample: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s: speech and EGG, %.1f s at %d Hz, 2 channels\n", input.c_str(), voice.DurationMs() / 1000,
              voice.sampleRate);
  // The file plugin reads the file as the channels it is opened with: a program that records
  // speech alone needs the one-channel device.
  std::printf("speech and EGG (two channels): XDG_CONFIG_HOME=%s TORVI_AUDIO_INPUT=tapiro_sample\n", folder.c_str());
  std::printf("speech alone (one channel: Timbrix, Phonetogram ...): XDG_CONFIG_HOME=%s "
              "TORVI_AUDIO_INPUT=tapiro_sample_speech\n",
              folder.c_str());
  std::printf("F0 %.1f Hz\n", voice.MeanF0(voice.phonationStartMs + 100, voice.phonationEndMs - 100));
  return 0;
}
