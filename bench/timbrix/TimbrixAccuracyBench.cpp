// Accuracy of the voice quality profile's printed measures on generated sustained vowels: each
// voice is opened as printing opens a speech-only recording (F0 derived in the register used when
// no one can choose, intensity derived, periods, cycle noise) and measured over the standard zone
// centred on the recording. Per noise colour and level, over twelve voices (a man, a woman and a
// child, F0 70 to 500 Hz, vowels /a/, /i/, /u/ and /e/, 22.05 and 44.1 kHz in turn): the mean
// absolute error of mean F0 (%), the gross F0 errors (voices whose mean F0 is off by more than
// 20 %, and cycles off by more than 20 %), jitter factor (percentage points: mean and largest
// error, and how many voices print it undefined), absolute shimmer (dB) and HNR (dB), each against
// the same measure taken on the cycles the generator actually produced. Four noise colours:
// breath (modulated by the glottis, shaped by the tract), white, tilted upward by 6 dB per octave
// and shaped by the vowel's own formants; the white and tilted voices have a polynomial glottal
// pulse, the others Rosenberg's. The same voices without noise (HNR "none") show what the measures
// read on the voice alone.
// Every table is printed for two sets of voices: the seeds as they are, and a second set whose
// seeds are offset and whose F0 is scaled (TRUTH_SEED_OFFSET and TRUTH_F0_SCALE choose it,
// 7919 and 0.93 by default), so that no figure holds for one draw of voices only.
// TRUTH_PER_VOICE prints each voice's readings (measured/truth); TRUTH_COLOURS (e.g. "tw") and
// TRUTH_LEVELS (e.g. "15,10") limit the table to some colours (b, w, t, f) and levels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  double worstJitter = 0;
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
  double f0s[4];
};

constexpr int kVoicesPerSpeaker = 4;
const char* const kVowelNames[kVoicesPerSpeaker] = {"/a/", "/i/", "/u/", "/e/"};

struct Colour {
  NoiseColour colour;
  const char* name;
  char key;
};
constexpr Colour kColours[4] = {{NoiseColour::Breath, "breath", 'b'},
                                {NoiseColour::White, "white", 'w'},
                                {NoiseColour::Tilted, "tilted", 't'},
                                {NoiseColour::Formant, "formant", 'f'}};

struct VoiceSet {
  const char* name;
  int seedOffset;
  double f0Scale;
};

VoiceSettings Voice(const Speaker& who, int k, double hnr, const Colour& colour, const VoiceSet& set) {
  static const Vowel kVowels[kVoicesPerSpeaker] = {Vowel::A, Vowel::I, Vowel::U, Vowel::E};
  static const double kJitter[kVoicesPerSpeaker] = {0.2, 0.8, 2.0, 0.5};
  static const double kShimmer[kVoicesPerSpeaker] = {4.0, 8.0, 1.0, 2.0};
  const bool polynomial = colour.colour == NoiseColour::White || colour.colour == NoiseColour::Tilted;
  VoiceSettings s = who.make(kVowels[k]);
  s.sampleRate = (k + (who.f0s[0] > 150)) % 2 == 0 ? 22050 : 44100;
  s.f0Hz = s.f0EndHz = who.f0s[k] * set.f0Scale;
  s.silenceBeforeMs = 200;
  s.voicedMs = 2000;
  s.silenceAfterMs = 200;
  s.rampMs = 30;
  s.jitterPercent = kJitter[k];
  s.shimmerPercent = kShimmer[k];
  s.hnrDb = hnr;
  s.noiseColour = colour.colour;
  s.pulse = polynomial ? GlottalPulse::Polynomial : GlottalPulse::Rosenberg;
  s.openQuotient = polynomial ? 0.5 : 0.6;
  s.seed = static_cast<std::uint32_t>(1000 * k + 10 * hnr + 100 * static_cast<int>(colour.colour) + who.f0s[0] +
                                      set.seedOffset);
  return s;
}

void AddReading(Group& into, const torvi::test::PrintedReading& r, double hnr) {
  ++into.voices;
  if (!r.opened) {
    ++into.failed;
    ++into.grossVoices;
    return;
  }
  into.f0Percent.Add(r.f0, r.trueF0, 100 / r.trueF0);
  if (!IsDefined(r.f0) || std::fabs(r.f0 - r.trueF0) > 0.2 * r.trueF0) ++into.grossVoices;
  into.cycles += r.cycles;
  into.grossCycles += r.grossCycles;
  into.jitter.Add(r.jitter, r.trueJitter);
  if (IsDefined(r.jitter)) into.worstJitter = std::max(into.worstJitter, std::fabs(r.jitter - r.trueJitter));
  into.shimmer.Add(r.shimmerDb, r.trueShimmerDb);
  // Without noise there is no HNR to be within some dB of: what it reads is shown alone.
  if (hnr < kNoNoise) into.hnrError.Add(r.hnrDb, r.trueHnrDb);
  if (IsDefined(r.hnrDb)) {
    into.hnrMeasured += r.hnrDb;
    ++into.hnrReadings;
  }
  into.hnrTruth += r.trueHnrDb;
}

void PrintTable(const VoiceSet& set) {
  const Speaker speakers[3] = {{"male", torvi::test::MaleVoice, {70, 95, 120, 145}},
                               {"female", torvi::test::FemaleVoice, {175, 210, 250, 290}},
                               {"child", torvi::test::ChildVoice, {330, 380, 440, 500}}};
  const char* colours = std::getenv("TRUTH_COLOURS");
  std::vector<double> levels = {5, 10, 15, 20, 30, kNoNoise};
  if (const char* l = std::getenv("TRUTH_LEVELS")) {
    levels.clear();
    for (const char* p = l; *p != 0;) {
      char* end = nullptr;
      levels.push_back(std::strtod(p, &end));
      if (end == p) break;
      p = *end == ',' ? end + 1 : end;
    }
  }
  std::printf("\n%s voices (seeds + %d, F0 x %.2f): 12 voices per line (F0 70-500 Hz x %.2f; jitter "
              "0.2/0.8/2/0.5 %%, shimmer 4/8/1/2 %%)\n",
              set.name, set.seedOffset, set.f0Scale, set.f0Scale);
  std::printf("%-8s %4s | %8s %6s %9s | %9s %9s %5s | %9s | %8s %8s %8s\n", "noise", "HNR", "F0 err%", "gross",
              "cycles", "jitter pt", "worst pt", "undef", "shimmer", "HNR err", "HNR", "truth");
  for (const double hnr : levels) {
    for (const Colour& colour : kColours) {
      if (hnr >= kNoNoise && colour.colour != NoiseColour::Breath) continue;
      if (colours != nullptr && hnr < kNoNoise && std::strchr(colours, colour.key) == nullptr) continue;
      Group g;
      for (const Speaker& who : speakers) {
        for (int k = 0; k < kVoicesPerSpeaker; ++k) {
          const VoiceSettings settings = Voice(who, k, hnr, colour, set);
          const SyntheticVoice v = torvi::test::MakeSyntheticVoice(settings);
          const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(v);
          if (std::getenv("TRUTH_PER_VOICE") != nullptr)
            std::printf("voice %s %s %s %.2f %s F0 %s/%.2f sd %s/%.2f jitter %s/%.3f shimmer %s/%.3f HNR %s/%.2f "
                        "gross cycles %d/%d\n",
                        colour.name, who.name, NoiseName(hnr).c_str(), settings.sampleRate / 1000.0, kVowelNames[k],
                        Figure(r.f0, "%.2f").c_str(), r.trueF0, Figure(r.f0StdDev, "%.2f").c_str(), r.trueF0StdDev,
                        Figure(r.jitter, "%.3f").c_str(), r.trueJitter, Figure(r.shimmerDb, "%.3f").c_str(),
                        r.trueShimmerDb, Figure(r.hnrDb, "%.2f").c_str(), r.trueHnrDb, r.grossCycles, r.cycles);
          AddReading(g, r, hnr);
        }
      }
      std::printf("%-8s %4s | %8s %2d/%-3d %4d/%-4d | %9s %9s %2d/%-2d | %9s | %8s %8s %8s%s\n",
                  hnr < kNoNoise ? colour.name : "-", NoiseName(hnr).c_str(),
                  Figure(g.f0Percent.Value(), "%.3f").c_str(), g.grossVoices, g.voices, g.grossCycles, g.cycles,
                  Figure(g.jitter.Value(), "%.3f").c_str(), Figure(g.jitter.n > 0 ? g.worstJitter : DBL_MAX, "%.3f").c_str(),
                  g.jitter.undefined, g.voices, Figure(g.shimmer.Value(), "%.3f").c_str(),
                  Figure(g.hnrError.Value(), "%.2f").c_str(),
                  Figure(g.hnrReadings ? g.hnrMeasured / g.hnrReadings : DBL_MAX, "%.2f").c_str(),
                  Figure(hnr < kNoNoise ? g.hnrTruth / g.voices : DBL_MAX, "%.2f").c_str(),
                  g.failed ? " (some voices not opened)" : "");
      std::fflush(stdout);
    }
  }
  std::printf("Targets: F0 err < 0.5 %%, no gross voice; jitter <= 0.1 pt and shimmer <= 0.1 dB at HNR >= 20; at 15 dB "
              "jitter <= 0.3 pt, worst <= 1 pt, HNR within 3 dB; at 10 dB jitter <= 0.6 pt or undefined; at 5 dB "
              "jitter within 1.5 pt or undefined.\n");
}

void BM_PrintedMeasuresAgainstTruth(benchmark::State& state) {
  for (auto _ : state) {
    const char* offset = std::getenv("TRUTH_SEED_OFFSET");
    const char* scale = std::getenv("TRUTH_F0_SCALE");
    PrintTable({"Benchmark", 0, 1.0});
    PrintTable({"Second", offset != nullptr ? std::atoi(offset) : 7919, scale != nullptr ? std::atof(scale) : 0.93});
    std::printf("\n");
  }
}
BENCHMARK(BM_PrintedMeasuresAgainstTruth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Jitter made by displacing each closure at random (each period long when the one before is
// short) beside independent periods of the same size, F0 75 to 500 Hz, three vowels, white noise
// at 20 and 30 dB and none, each voice read as printed: per line the mean |error| (points), how
// many readings lie within 20 % of their truth, and how many are left undefined.
// TRUTH_PER_VOICE prints each reading (printed/truth).
void BM_DisplacedClosuresAgainstTruth(benchmark::State& state) {
  struct Who {
    VoiceSettings (*make)(Vowel);
    double f0;
  };
  const Who voices[] = {{torvi::test::MaleVoice, 75},    {torvi::test::MaleVoice, 110},  {torvi::test::MaleVoice, 150},
                        {torvi::test::FemaleVoice, 200}, {torvi::test::FemaleVoice, 250}, {torvi::test::FemaleVoice, 300},
                        {torvi::test::ChildVoice, 350},  {torvi::test::ChildVoice, 420},  {torvi::test::ChildVoice, 500}};
  const Vowel vowels[] = {Vowel::A, Vowel::I, Vowel::U};
  for (auto _ : state) {
    std::printf("\nDisplaced closures and independent periods (about 0.5 %% jitter), F0 75-500 Hz, /a/ /i/ /u/\n");
    std::printf("%-12s %5s | %9s %9s %6s\n", "jitter", "HNR", "|err| pt", "in 20 %", "undef");
    for (const bool displaced : {true, false}) {
      for (const double hnr : {kNoNoise, 30.0, 20.0}) {
        Mean error;
        int within = 0, voicesRead = 0;
        for (const Who& who : voices) {
          for (const Vowel vowel : vowels) {
            VoiceSettings s = who.make(vowel);
            s.sampleRate = voicesRead % 2 == 0 ? 44100 : 22050;
            s.f0Hz = s.f0EndHz = who.f0;
            s.silenceBeforeMs = 200;
            s.voicedMs = 2000;
            s.silenceAfterMs = 200;
            s.rampMs = 30;
            s.jitterPercent = displaced ? 0 : 0.5;
            s.closureShiftPercent = displaced ? 0.5 : 0;
            s.shimmerPercent = 2;
            s.hnrDb = hnr;
            s.noiseColour = NoiseColour::White;
            s.seed = static_cast<std::uint32_t>(6100 + who.f0 + 7 * voicesRead);
            ++voicesRead;
            const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(s));
            error.Add(r.jitter, r.trueJitter);
            if (IsDefined(r.jitter) && std::fabs(r.jitter - r.trueJitter) <= 0.2 * r.trueJitter) ++within;
            if (std::getenv("TRUTH_PER_VOICE") != nullptr)
              std::printf("voice %s %s %.0f Hz %d jitter %s/%.3f\n", displaced ? "displaced" : "independent",
                          NoiseName(hnr).c_str(), who.f0, static_cast<int>(vowel), Figure(r.jitter, "%.3f").c_str(),
                          r.trueJitter);
          }
        }
        std::printf("%-12s %5s | %9s %5d/%-3d %3d/%-2d\n", displaced ? "displaced" : "independent", NoiseName(hnr).c_str(),
                    Figure(error.Value(), "%.3f").c_str(), within, voicesRead, error.undefined, voicesRead);
        std::fflush(stdout);
      }
    }
  }
}
BENCHMARK(BM_DisplacedClosuresAgainstTruth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
