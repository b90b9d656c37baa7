// Accuracy of the voice quality profile's printed measures on generated sustained vowels: each
// voice is opened as printing opens a speech-only recording (F0 derived in the register used when
// no one can choose, intensity derived, periods, cycle noise) and measured over the standard zone
// centred on the recording. Per group of voices (speaker, breath noise level, sampling rate) the
// mean absolute error of mean F0 (%), the gross F0 errors (voices whose mean F0 is off by more
// than 20 %, and cycles off by more than 20 %), jitter factor (percentage points), absolute
// shimmer (dB) and HNR (dB), each against the same measure taken on the cycles the generator
// actually produced. A second table measures voices built differently (polynomial glottal pulse,
// white noise) to show that the figures do not hold for one generator only. The same voices without
// any noise (HNR "none") show what the measures read on the voice alone.
// Three voices per group make each figure a small sample: to see how the measures read beyond these
// voices, TRUTH_SEED_OFFSET adds to every voice's noise and perturbation seed and TRUTH_F0_SCALE
// scales every F0 (0.85 and 1.15 reach 72 and 460 Hz); TRUTH_PER_VOICE prints each voice's readings
// (measured/truth).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PrintedVoice.h"

namespace {

using torvi::test::GlottalPulse;
using torvi::test::NoiseColour;
using torvi::test::SyntheticVoice;
using torvi::test::VoiceSettings;
using torvi::test::Vowel;

struct Mean {
  double sum = 0;
  int n = 0, undefined = 0;
  void Add(double measured, double truth, double scale = 1) {
    if (!IsDefined(measured)) {
      ++undefined;
      return;
    }
    sum += std::fabs(measured - truth) * scale;
    ++n;
  }
  double Value() const { return n > 0 ? sum / n : DBL_MAX; }
};

struct Group {
  std::string name;
  double hnr = 0;
  Mean f0Percent, jitter, shimmer, hnrError;
  double hnrMeasured = 0, hnrTruth = 0;
  int hnrReadings = 0;
  int voices = 0, grossVoices = 0, cycles = 0, grossCycles = 0, failed = 0;
};

std::string Figure(double v, const char* format) {
  if (!IsDefined(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// The generator's setting for a voice without aspiration noise.
constexpr double kNoNoise = 200;

std::string NoiseName(double hnr) { return hnr >= kNoNoise ? "none" : Figure(hnr, "%.0f"); }

struct Speaker {
  const char* name;
  VoiceSettings (*make)(Vowel);
  double f0s[3];
};

const char* const kVowelNames[3] = {"/a/", "/i/", "/u/"};

VoiceSettings Voice(const Speaker& who, int k, double hnr, int rate, bool otherBuild) {
  static const Vowel kVowels[3] = {Vowel::A, Vowel::I, Vowel::U};
  static const double kJitter[3] = {0.2, 0.8, 2.0};
  static const double kShimmer[3] = {1.0, 4.0, 8.0};
  VoiceSettings s = who.make(kVowels[k]);
  s.sampleRate = rate;
  s.f0Hz = s.f0EndHz = who.f0s[k];
  s.silenceBeforeMs = 200;
  s.voicedMs = 2000;
  s.silenceAfterMs = 200;
  s.rampMs = 30;
  s.jitterPercent = kJitter[k];
  s.shimmerPercent = kShimmer[(k + 1) % 3];
  s.hnrDb = hnr;
  s.noiseColour = otherBuild ? NoiseColour::White : NoiseColour::Breath;
  s.pulse = otherBuild ? GlottalPulse::Polynomial : GlottalPulse::Rosenberg;
  s.openQuotient = otherBuild ? 0.5 : 0.6;
  s.seed = static_cast<std::uint32_t>(1000 * k + 10 * hnr + rate / 1000 + (otherBuild ? 7 : 0));
  if (const char* o = std::getenv("TRUTH_SEED_OFFSET")) s.seed += static_cast<std::uint32_t>(std::atoi(o));
  if (const char* f = std::getenv("TRUTH_F0_SCALE")) s.f0Hz = s.f0EndHz = s.f0Hz * std::atof(f);
  return s;
}

void PrintTable(bool otherBuild) {
  const Speaker speakers[3] = {{"male", torvi::test::MaleVoice, {85, 115, 140}},
                               {"female", torvi::test::FemaleVoice, {180, 215, 260}},
                               {"child", torvi::test::ChildVoice, {280, 330, 400}}};
  std::printf("\n%s voices: %s glottal pulse, %s aspiration noise; 3 voices per group (jitter 0.2/0.8/2 %%, "
              "shimmer 4/8/1 %%)\n",
              otherBuild ? "Cross-check" : "Benchmark", otherBuild ? "polynomial" : "Rosenberg",
              otherBuild ? "white" : "breath-like");
  std::printf("%-8s %4s %6s | %8s %6s %8s | %9s %9s | %8s %8s %8s\n", "speaker", "HNR", "kHz", "F0 err%",
              "gross", "cycles", "jitter pt", "shimmer", "HNR err", "HNR", "truth");
  std::vector<Group> byHnr(4);
  for (const double hnr : {15.0, 20.0, 30.0, kNoNoise}) {
    Group& total = byHnr[hnr == 15 ? 0 : hnr == 20 ? 1 : hnr == 30 ? 2 : 3];
    total.hnr = hnr;
    for (const Speaker& who : speakers) {
      for (const int rate : {22050, 44100}) {
        Group g;
        for (int k = 0; k < 3; ++k) {
          const SyntheticVoice v = torvi::test::MakeSyntheticVoice(Voice(who, k, hnr, rate, otherBuild));
          const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(v);
          if (std::getenv("TRUTH_PER_VOICE") != nullptr && r.opened)
            std::printf("voice %s %s %s %.2f %s F0 %.2f/%.2f jitter %.3f/%.3f shimmer %.3f/%.3f HNR %.2f/%.2f\n",
                        otherBuild ? "cross" : "breath", who.name, NoiseName(hnr).c_str(), rate / 1000.0,
                        kVowelNames[k], r.f0, r.trueF0, r.jitter, r.trueJitter, r.shimmerDb, r.trueShimmerDb, r.hnrDb,
                        r.trueHnrDb);
          for (Group* into : {&g, &total}) {
            ++into->voices;
            if (!r.opened) {
              ++into->failed;
              ++into->grossVoices;
              continue;
            }
            into->f0Percent.Add(r.f0, r.trueF0, 100 / r.trueF0);
            if (!IsDefined(r.f0) || std::fabs(r.f0 - r.trueF0) > 0.2 * r.trueF0) ++into->grossVoices;
            into->cycles += r.cycles;
            into->grossCycles += r.grossCycles;
            into->jitter.Add(r.jitter, r.trueJitter);
            into->shimmer.Add(r.shimmerDb, r.trueShimmerDb);
            // Without noise there is no HNR to be within some dB of: what it reads is shown alone.
            if (hnr < kNoNoise) into->hnrError.Add(r.hnrDb, r.trueHnrDb);
            if (IsDefined(r.hnrDb)) {
              into->hnrMeasured += r.hnrDb;
              ++into->hnrReadings;
            }
            into->hnrTruth += r.trueHnrDb;
          }
        }
        std::printf("%-8s %4s %6.2f | %8s %2d/%-3d %4d/%-4d| %9s %9s | %8s %8s %8s\n", who.name, NoiseName(hnr).c_str(),
                    rate / 1000.0,
                    Figure(g.f0Percent.Value(), "%.3f").c_str(), g.grossVoices, g.voices, g.grossCycles, g.cycles,
                    Figure(g.jitter.Value(), "%.3f").c_str(), Figure(g.shimmer.Value(), "%.3f").c_str(),
                    Figure(g.hnrError.Value(), "%.2f").c_str(),
                    Figure(g.hnrReadings ? g.hnrMeasured / g.hnrReadings : DBL_MAX, "%.2f").c_str(),
                    Figure(hnr < kNoNoise ? g.hnrTruth / g.voices : DBL_MAX, "%.2f").c_str());
      }
    }
  }
  std::printf("By noise level (targets: F0 err < 0.5 %%, 0 gross; jitter <= 0.1 pt at HNR >= 20, <= 0.3 at 15; "
              "shimmer <= 0.1 dB at HNR >= 20; HNR within 3 dB at 15 and 20, >= 20 dB at 30):\n");
  for (const Group& g : byHnr) {
    std::printf("  HNR %4s dB: F0 err %s %%, gross %d/%d voices %d/%d cycles, jitter %s pt, shimmer %s dB, "
                "HNR err %s dB (reads %s)%s\n",
                NoiseName(g.hnr).c_str(), Figure(g.f0Percent.Value(), "%.3f").c_str(), g.grossVoices, g.voices, g.grossCycles, g.cycles,
                Figure(g.jitter.Value(), "%.3f").c_str(), Figure(g.shimmer.Value(), "%.3f").c_str(),
                Figure(g.hnrError.Value(), "%.2f").c_str(),
                Figure(g.hnrReadings ? g.hnrMeasured / g.hnrReadings : DBL_MAX, "%.2f").c_str(),
                g.failed ? " (some voices not opened)" : "");
  }
}

void BM_PrintedMeasuresAgainstTruth(benchmark::State& state) {
  for (auto _ : state) {
    PrintTable(false);
    PrintTable(true);
    std::printf("\n");
  }
}
BENCHMARK(BM_PrintedMeasuresAgainstTruth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
