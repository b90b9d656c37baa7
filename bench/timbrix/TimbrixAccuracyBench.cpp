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
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "PrintedVoice.h"
#include "PulseTrainVoice.h"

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

// A short summary of the printed measures over three sets of voices, one line each, to judge a
// change of the cycle marking by what it does to each: the benchmark's own voices above (breath
// noise, clean, 30 and 20 dB; white noise at 20 dB), and voices of another make no tuning used
// (PulseTrainVoice: LF-like pulses laid from their closures, measured formant averages, white noise
// clean, 30 and 20 dB, F0 70 to 500 Hz) with independent jitter, closures displaced at random (a
// long period after a short one: lag-one correlation about -0.5) and alternations of 1 to 3 %,
// shimmer 1 to 8 %. Each line: mean absolute error of the mean F0 (%), voices off by more than
// 20 % (octave errors), jitter (points), shimmer (dB), and the cells printed "-" (jitter, shimmer
// and HNR) out of all. A third set is made by Praat's phonation model (the Debian package praat,
// run as a generator only). ABLATION_SETS (e.g. "ap") limits the sets: a benchmark, p pulse
// trains, r Praat;
// ABLATION_HARD sets 15 and 10 dB instead.
struct Summary {
  Mean f0Percent, jitter, shimmer;
  int voices = 0, gross = 0, blanked = 0, cells = 0;
  void Add(const torvi::test::PrintedReading& r) {
    ++voices;
    cells += 3;
    if (!r.opened) {
      ++gross;
      blanked += 3;
      return;
    }
    f0Percent.Add(r.f0, r.trueF0, 100 / r.trueF0);
    if (!IsDefined(r.f0) || std::fabs(r.f0 - r.trueF0) > 0.2 * r.trueF0) ++gross;
    jitter.Add(r.jitter, r.trueJitter);
    shimmer.Add(r.shimmerDb, r.trueShimmerDb);
    blanked += !IsDefined(r.jitter) + !IsDefined(r.shimmerDb) + !IsDefined(r.hnrDb);
  }
  void Print(const char* name) const {
    std::printf("%-28s %4d | F0 %7s %% gross %2d | jitter %6s pt | shimmer %6s dB | blank %3d/%-3d\n", name, voices,
                Figure(f0Percent.Value(), "%.3f").c_str(), gross, Figure(jitter.Value(), "%.4f").c_str(),
                Figure(shimmer.Value(), "%.4f").c_str(), blanked, cells);
    std::fflush(stdout);
  }
};

// One voice's reading added to its group and to all, and shown with TRUTH_PER_VOICE.
void AddReading(const torvi::test::PrintedReading& r, const char* set, const char* kind, double snr, double f0,
                Summary& group, Summary& all) {
  if (std::getenv("TRUTH_PER_VOICE") != nullptr)
    std::printf("voice %s%s %s %.0f Hz F0 %s/%.2f jitter %s/%.3f shimmer %s/%.3f HNR %s gross cycles %d/%d\n", set, kind,
                NoiseName(snr).c_str(), f0, Figure(r.f0, "%.2f").c_str(), r.trueF0, Figure(r.jitter, "%.3f").c_str(),
                r.trueJitter, Figure(r.shimmerDb, "%.3f").c_str(), r.trueShimmerDb, Figure(r.hnrDb, "%.2f").c_str(),
                r.grossCycles, r.cycles);
  group.Add(r);
  all.Add(r);
}

void PrintBenchmarkSummary() {
  const Speaker speakers[3] = {{"male", torvi::test::MaleVoice, {70, 95, 120, 145}},
                               {"female", torvi::test::FemaleVoice, {175, 210, 250, 290}},
                               {"child", torvi::test::ChildVoice, {330, 380, 440, 500}}};
  const VoiceSet sets[2] = {{"Benchmark", 0, 1.0}, {"Second", 7919, 0.93}};
  struct Line {
    const char* name;
    double hnr;
    const Colour& colour;
  };
  const bool hard = std::getenv("ABLATION_HARD") != nullptr;
  const Line lines[4] = {{hard ? "a bench breath 15" : "a bench clean", hard ? 15.0 : kNoNoise, kColours[0]},
                         {hard ? "a bench breath 10" : "a bench breath 30", hard ? 10.0 : 30.0, kColours[0]},
                         {hard ? "a bench white 15" : "a bench breath 20", hard ? 15.0 : 20.0, kColours[hard ? 1 : 0]},
                         {hard ? "a bench white 10" : "a bench white 20", hard ? 10.0 : 20.0, kColours[1]}};
  Summary all;
  for (const Line& line : lines) {
    Summary g;
    for (const VoiceSet& set : sets)
      for (const Speaker& who : speakers)
        for (int k = 0; k < kVoicesPerSpeaker; ++k) {
          const torvi::test::PrintedReading r =
              torvi::test::ReadAsPrinted(torvi::test::MakeSyntheticVoice(Voice(who, k, line.hnr, line.colour, set)));
          g.Add(r);
          all.Add(r);
        }
    g.Print(line.name);
  }
  all.Print("a bench all");
}

// Closures displaced at random by a Gaussian of sd sigma (ms) about a steady period: each period
// is the nominal one plus the next closure's displacement less its own.
std::vector<double> DisplacedPeriods(double periodMs, double jitterPercent, int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gaussian(0.0, 1.0);
  // Mean |T(i+1) - T(i)| of such periods: sqrt(6) sigma sqrt(2 / pi).
  const double sigma = jitterPercent / 100 * periodMs / (std::sqrt(6.0) * std::sqrt(2 / std::numbers::pi));
  std::vector<double> shift(static_cast<std::size_t>(count) + 1), periods(static_cast<std::size_t>(count));
  for (double& d : shift) d = std::clamp(sigma * gaussian(random), -3 * sigma, 3 * sigma);
  for (int i = 0; i < count; ++i)
    periods[static_cast<std::size_t>(i)] = periodMs + shift[static_cast<std::size_t>(i) + 1] - shift[static_cast<std::size_t>(i)];
  return periods;
}

// The pulse-train and Praat-made sets share their F0s, kinds of jitter and noise levels
// (ABLATION_HARD: the same voices at 15 and 10 dB).
constexpr double kJitterSetF0s[] = {70, 95, 120, 150, 190, 240, 300, 380, 500};
constexpr const char* kJitterKinds[3] = {"independent", "displaced", "alternating"};
std::vector<double> JitterSetLevels() {
  return std::getenv("ABLATION_HARD") != nullptr ? std::vector<double>{15, 10} : std::vector<double>{kNoNoise, 30, 20};
}

void PrintPulseTrainSummary() {
  using torvi::test::PulseTrainSettings;
  using torvi::test::Talker;
  const Vowel vowels[] = {Vowel::A, Vowel::I, Vowel::U, Vowel::E, Vowel::O};
  const double shimmers[] = {1, 3, 5, 8};
  const std::vector<double> levels = JitterSetLevels();
  Summary all;
  for (int kind = 0; kind < 3; ++kind) {
    for (const double snr : levels) {
      Summary g;
      int i = 0;
      for (const double f0 : kJitterSetF0s) {
        PulseTrainSettings s;
        s.sampleRate = i % 2 == 0 ? 48000 : 22050;
        s.f0Hz = f0;
        s.talker = f0 < 165 ? Talker::Man : Talker::Woman;
        s.vowel = vowels[(i + kind) % 5];
        s.leadMs = s.tailMs = 300;
        s.voicedMs = 1600;
        s.snrDb = snr;
        s.shimmerPercent = shimmers[(i + kind) % 4];
        s.seed = static_cast<std::uint32_t>(5000 + 100 * kind + 10 * i + static_cast<int>(snr));
        if (kind == 0) s.jitterPercent = 0.5 + 0.5 * (i % 3);
        if (kind == 1) s.periodsMs = DisplacedPeriods(1000 / f0, 0.5 + 0.25 * (i % 3), static_cast<int>(2.2 * f0) + 16, s.seed);
        if (kind == 2) {
          s.alternationPercent = 1 + (i % 3);
          s.jitterPercent = 0.2;
        }
        AddReading(torvi::test::ReadAsPrinted(torvi::test::MakePulseTrainVoice(s)), "", kJitterKinds[kind], snr, f0, g, all);
        ++i;
      }
      const std::string name = std::string("b pulses ") + kJitterKinds[kind] + " " + NoiseName(snr);
      g.Print(name.c_str());
    }
  }
  all.Print("b pulses all");
}

// The 16-bit mono samples of a WAVE file; empty when it cannot be read so.
std::vector<std::int16_t> ReadWave16(const std::string& path, int* rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word = [&](std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  std::vector<std::int16_t> samples;
  if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return samples;
  bool pcm16 = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const std::size_t size = word(at + 4, 4);
    if (id == "fmt ") {
      pcm16 = word(at + 8, 2) == 1 && word(at + 10, 2) == 1 && word(at + 22, 2) == 16;
      *rate = static_cast<int>(word(at + 12, 4));
    } else if (id == "data" && pcm16) {
      for (std::size_t k = 0; k + 1 < size && at + 8 + k + 1 < bytes.size(); k += 2)
        samples.push_back(static_cast<std::int16_t>(word(at + 8 + k, 2)));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// A voice made by Praat's phonation model (bench/timbrix/praat/PhonationVoice.praat) from a list
// of closures (ms), with white noise added here at snrDb; the truth read as PulseTrainVoice reads
// it (each cycle's peak: the largest |sample| of the noise-free voice within half a period of its
// closure). Empty speech where Praat is not there or fails.
SyntheticVoice PraatVoice(const std::vector<double>& closuresMs, int rate, const double formants[4], double snrDb,
                          std::uint32_t seed) {
  SyntheticVoice v;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("praat-voices-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string times = (dir / "closures.txt").string(), wave = (dir / "voice.wav").string();
  {
    std::ofstream out(times);
    for (const double t : closuresMs) out << t / 1000 << "\n";
  }
  const double durationS = closuresMs.back() / 1000 + 0.3;
  char command[1024];
  std::snprintf(command, sizeof command, "praat --run '%s/praat/PhonationVoice.praat' '%s' %d %.3f %.0f %.0f %.0f %.0f %.0f '%s' >/dev/null 2>&1",
                TORVI_BENCH_DIR, times.c_str(), rate, durationS, formants[0], formants[1], formants[2], formants[3],
                50 + 0.06 * formants[0], wave.c_str());
  if (std::system(command) != 0) return v;
  int read = 0;
  const std::vector<std::int16_t> clean = ReadWave16(wave, &read);
  std::filesystem::remove_all(dir);
  if (clean.empty() || read != rate) return v;
  v.sampleRate = rate;
  const double msPerSample = 1000.0 / rate;
  auto sampleAt = [&](double ms) { return std::min(clean.size(), static_cast<std::size_t>(std::max(0.0, std::ceil(ms / msPerSample)))); };
  for (std::size_t i = 1; i + 1 < closuresMs.size(); ++i) {
    torvi::test::GlottalCycle c;
    c.startMs = closuresMs[i];
    c.endMs = closuresMs[i + 1];
    c.f0Hz = 1000 / (c.endMs - c.startMs);
    for (std::size_t k = sampleAt(c.startMs - (closuresMs[i] - closuresMs[i - 1]) / 2); k < sampleAt(c.startMs + (c.endMs - c.startMs) / 2); ++k) {
      const double a = std::fabs(clean[k]) / torvi::test::kSampleFullScale;
      if (a > c.peakAmplitude) {
        c.peakAmplitude = a;
        c.peakTimeMs = k * msPerSample;
      }
    }
    v.cycles.push_back(c);
  }
  v.phonationStartMs = closuresMs.front();
  v.phonationEndMs = closuresMs.back();
  const std::size_t from = sampleAt(v.cycles.front().startMs), to = sampleAt(v.cycles.back().endMs);
  for (std::size_t k = from; k < to; ++k) v.harmonicPower += static_cast<double>(clean[k]) * clean[k];
  v.harmonicPower /= static_cast<double>(std::max<std::size_t>(1, to - from));
  const double sigma = snrDb < kNoNoise ? std::sqrt(v.harmonicPower / std::pow(10.0, snrDb / 10)) : 0;
  torvi::test::SeededNoise noise(seed);
  double added = 0;
  v.speech.resize(clean.size());
  for (std::size_t k = 0; k < clean.size(); ++k) {
    const double e = sigma > 0 ? sigma * noise.Gaussian() : 0;
    if (k >= from && k < to) added += e * e;
    v.speech[k] = static_cast<std::int16_t>(std::clamp(std::lround(clean[k] + e), -32768L, 32767L));
  }
  v.noisePower = added / static_cast<double>(std::max<std::size_t>(1, to - from));
  return v;
}

// The pulse-train set's voices made by Praat instead: the same kinds of jitter and F0s, other
// formants (men's and women's averages of another survey), white noise; no shimmer (the phonation
// model gives every pulse the same strength), the truth's small changes of level still read.
void PrintPraatSummary() {
  const double men[5][4] = {{730, 1090, 2440, 3400}, {270, 2290, 3010, 3700}, {300, 870, 2240, 3400},
                            {530, 1840, 2480, 3500}, {570, 840, 2410, 3400}};
  const std::vector<double> levels = JitterSetLevels();
  Summary all;
  for (int kind = 0; kind < 3; ++kind) {
    for (const double snr : levels) {
      Summary g;
      int i = 0;
      for (const double f0 : kJitterSetF0s) {
        const std::uint32_t seed = static_cast<std::uint32_t>(9000 + 100 * kind + 10 * i + static_cast<int>(snr));
        const double period = 1000 / f0, jitter = kind == 2 ? 1 + (i % 3) : 0.5 + 0.5 * (i % 3);
        const int count = static_cast<int>(2.0 * f0);
        std::vector<double> closures;
        if (kind == 1) {
          const std::vector<double> periods = DisplacedPeriods(period, 0.5 + 0.25 * (i % 3), count, seed);
          closures.push_back(300);
          for (const double p : periods) closures.push_back(closures.back() + p);
        } else {
          std::mt19937 random(seed);
          std::normal_distribution<double> gaussian(0.0, 1.0);
          const double sigma = jitter / 100 * std::sqrt(std::numbers::pi) / 2;
          closures.push_back(300);
          for (int k = 0; k < count; ++k) {
            const double d = kind == 2 ? (k % 2 == 0 ? 1 : -1) * jitter / 100 + 0.002 * gaussian(random)
                                       : std::clamp(sigma * gaussian(random), -3 * sigma, 3 * sigma);
            closures.push_back(closures.back() + period * (1 + d));
          }
        }
        double formants[4];
        const double scale = f0 < 165 ? 1.0 : 1.17;
        for (int k = 0; k < 4; ++k) formants[k] = scale * men[(i + kind) % 5][k];
        const SyntheticVoice v = PraatVoice(closures, i % 2 == 0 ? 44100 : 22050, formants, snr, seed);
        if (v.speech.empty()) {
          std::printf("Praat voices: praat did not make a voice\n");
          return;
        }
        AddReading(torvi::test::ReadAsPrinted(v), "praat ", kJitterKinds[kind], snr, f0, g, all);
        ++i;
      }
      const std::string name = std::string("c praat ") + kJitterKinds[kind] + " " + NoiseName(snr);
      g.Print(name.c_str());
    }
  }
  all.Print("c praat all");
}

void BM_StageAblationSummary(benchmark::State& state) {
  for (auto _ : state) {
    const char* sets = std::getenv("ABLATION_SETS");
    if (sets == nullptr || std::strchr(sets, 'a') != nullptr) PrintBenchmarkSummary();
    if (sets == nullptr || std::strchr(sets, 'p') != nullptr) PrintPulseTrainSummary();
    if (sets == nullptr || std::strchr(sets, 'r') != nullptr) PrintPraatSummary();
  }
}
BENCHMARK(BM_StageAblationSummary)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// Voices cut flat at full scale, as a recorder set too loud cuts them: each voice scaled so that
// its peak lies at 0.9 of full scale (none cut), 1.4 (cut by 3 dB) or 2 (by 6 dB), the benchmark's
// voices (70 to 500 Hz, jitter 0.2 to 2 %, shimmer 1 to 8 %) and the pulse trains of independent
// jitter, white noise after the voice and before the cut. Per line: jitter mean |error| (points),
// readings within 20 % of their truth, shimmer mean |error| (dB), cells left undefined.
void BM_ClippedVoicesAgainstTruth(benchmark::State& state) {
  const Speaker speakers[3] = {{"male", torvi::test::MaleVoice, {70, 95, 120, 145}},
                               {"female", torvi::test::FemaleVoice, {175, 210, 250, 290}},
                               {"child", torvi::test::ChildVoice, {330, 380, 440, 500}}};
  const Vowel vowels[] = {Vowel::A, Vowel::I, Vowel::U, Vowel::E, Vowel::O};
  const auto cut = [](SyntheticVoice v, double peak) {
    int largest = 1;
    for (const std::int16_t x : v.speech) largest = std::max(largest, std::abs(static_cast<int>(x)));
    const double gain = peak * 32767 / largest;
    for (std::int16_t& x : v.speech)
      x = static_cast<std::int16_t>(std::clamp(std::lround(x * gain), -32768L, 32767L));
    return v;
  };
  for (auto _ : state) {
    std::printf("\nVoices cut at full scale: peak / full scale, make, HNR\n");
    std::printf("%-5s %-9s %5s | %9s %9s %10s %6s\n", "peak", "make", "HNR", "jitter pt", "in 20 %", "shimmer dB", "undef");
    for (const double peak : {0.9, 1.4, 2.0}) {
      for (const int make : {0, 1}) {
        for (const double hnr : {kNoNoise, 30.0, 20.0}) {
          Mean jitter, shimmer;
          int within = 0, voicesRead = 0, undefined = 0;
          const auto add = [&](const SyntheticVoice& v, double f0) {
            const torvi::test::PrintedReading r = torvi::test::ReadAsPrinted(cut(v, peak));
            ++voicesRead;
            jitter.Add(r.jitter, r.trueJitter);
            shimmer.Add(r.shimmerDb, r.trueShimmerDb);
            undefined += !IsDefined(r.jitter) + !IsDefined(r.shimmerDb);
            if (IsDefined(r.jitter) && std::fabs(r.jitter - r.trueJitter) <= 0.2 * r.trueJitter) ++within;
            if (std::getenv("TRUTH_PER_VOICE") != nullptr)
              std::printf("voice %.1f %d %s %.0f Hz jitter %s/%.3f shimmer %s/%.3f\n", peak, make, NoiseName(hnr).c_str(), f0,
                          Figure(r.jitter, "%.3f").c_str(), r.trueJitter, Figure(r.shimmerDb, "%.3f").c_str(),
                          r.trueShimmerDb);
          };
          if (make == 0) {
            for (const Speaker& who : speakers)
              for (int k = 0; k < kVoicesPerSpeaker; ++k) {
                VoiceSettings s = Voice(who, k, hnr, kColours[1], VoiceSet{"Clipped", 3571, 1.0});
                add(torvi::test::MakeSyntheticVoice(s), s.f0Hz);
              }
          } else {
            int i = 0;
            for (const double f0 : kJitterSetF0s) {
              torvi::test::PulseTrainSettings s;
              s.sampleRate = i % 2 == 0 ? 44100 : 22050;
              s.f0Hz = f0;
              s.talker = f0 < 165 ? torvi::test::Talker::Man : torvi::test::Talker::Woman;
              s.vowel = vowels[i % 5];
              s.leadMs = s.tailMs = 300;
              s.voicedMs = 1600;
              s.snrDb = hnr;
              s.shimmerPercent = 1 + 2 * (i % 3);
              s.jitterPercent = 0.5 + 0.5 * (i % 3);
              s.seed = static_cast<std::uint32_t>(7700 + 10 * i + static_cast<int>(hnr));
              add(torvi::test::MakePulseTrainVoice(s), f0);
              ++i;
            }
          }
          std::printf("%-5.1f %-9s %5s | %9s %5d/%-3d %10s %3d/%-3d\n", peak, make == 0 ? "benchmark" : "pulses",
                      NoiseName(hnr).c_str(), Figure(jitter.Value(), "%.3f").c_str(), within, voicesRead,
                      Figure(shimmer.Value(), "%.3f").c_str(), undefined, 2 * voicesRead);
          std::fflush(stdout);
        }
      }
    }
  }
}
BENCHMARK(BM_ClippedVoicesAgainstTruth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
