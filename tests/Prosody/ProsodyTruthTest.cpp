// What "Prosody /p" prints on generated recordings whose truth is known, read back from the PDF as
// a user reads it: the melody of clean vowels (also those whose F0 the detector reads as the very
// same lag in every frame), a vowel sustained without any silence, and connected speech with
// known pauses, whose intensity is measured on the speech alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "DataExperiment.h"
#include "ProsodySpeech.h"
#include "TestHome.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

// The printed pages as text, or empty when the program or pdftotext is missing here.
class PrintedPages {
 public:
  // Prints the recording (with a document holding the zone [zoneStart, zoneEnd] ms when
  // zoneEnd > zoneStart; the automatic zone otherwise).
  // A plain WAVE file instead of the suite's signal file when `wave` is set.
  PrintedPages(const SyntheticSpeech& speech, double zoneStart = 0, double zoneEnd = 0, bool wave = false) {
    const char* bin = std::getenv("TORVI_BIN");
    const std::string program = std::string(bin != nullptr ? bin : "") + "/Prosody";
    if (bin == nullptr || !fs::exists(program) || !CommandAvailable("pdftotext")) return;
    const std::string folder = MakeTempFolder();
    const std::string recording = folder + (wave ? "/speech.wav" : "/speech.wa1"), pdf = folder + "/out.pdf";
    std::string printed = recording;
    EXPECT_EQ(wave ? SpeechSignal(speech)->WriteWaveFile(recording.c_str(), 0)
                   : SpeechSignal(speech)->WriteWSIGFile(recording.c_str()),
              0);
    if (zoneEnd > zoneStart) {
      DataExperiment keys;
      keys.SetFloat("CURSORPOS", static_cast<float>(zoneStart));
      keys.SetFloat("CURSORDURATION", static_cast<float>(zoneEnd - zoneStart));
      printed = folder + "/speech.kod";
      EXPECT_TRUE(keys.Save(printed.c_str()));
    }
    exitCode_ = std::atoi(CommandOutput("QT_QPA_PLATFORM=offscreen timeout 120 '" + program + "' /p '" + printed +
                                        "' '" + pdf + "' >/dev/null 2>&1; echo $?")
                              .c_str());
    text_ = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    RemoveTree(folder);
    std::istringstream lines(text_);
    for (std::string line; std::getline(lines, line);) lines_.push_back(line);
  }
  bool Available() const { return !text_.empty(); }
  int ExitCode() const { return exitCode_; }
  const std::string& Text() const { return text_; }

  // The n-th line (from 0) that starts with the label, after blanks.
  // The layout sometimes sets a row's values on a line of their own just above a label that
  // stands alone: the two lines are then read as one.
  std::string Row(const std::string& label, int n = 0) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string& line = lines_[i];
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || line.compare(first, label.size(), label) != 0 || n-- != 0) continue;
      const bool alone = line.find_first_not_of(' ', first + label.size()) == std::string::npos;
      if (alone && i > 0) {
        const std::string& above = lines_[i - 1];
        const std::size_t start = above.find_first_not_of(' ');
        if (start != std::string::npos && above[start] >= '0' && above[start] <= '9') return line + " " + above;
      }
      return line;
    }
    return {};
  }
  // The numbers of that line after its label, in order.
  std::vector<double> Numbers(const std::string& label, int n = 0) const {
    std::string row = Row(label, n);
    std::vector<double> values;
    if (row.empty()) return values;
    row = row.substr(row.find(label) + label.size());
    // Numbers with a decimal point ("-12.5"), as the tables print them; other words are skipped.
    const auto digit = [&](std::size_t i) { return i < row.size() && row[i] >= '0' && row[i] <= '9'; };
    for (std::size_t i = 0; i < row.size();) {
      std::size_t start = i, j = i;
      if (row[j] == '-') ++j;
      const std::size_t whole = j;
      while (digit(j)) ++j;
      if (j > whole && j < row.size() && row[j] == '.' && digit(j + 1)) {
        ++j;
        while (digit(j)) ++j;
        values.push_back(std::stod(row.substr(start, j - start)));
        i = j;
      } else {
        i = j > i ? j : i + 1;
      }
    }
    return values;
  }

 private:
  std::string text_;
  std::vector<std::string> lines_;
  int exitCode_ = -1;
};

// The F0 table is the first with "Mean" and "Min", the intensity table the second; the pause
// table's first column holds the pauses.
double PrintedMeanF0(const PrintedPages& p) {
  const std::vector<double> v = p.Numbers("Mean", 0);
  return v.empty() ? -1 : v[0];
}

// The mean over time of the realised cycles' F0 in [from, to).
double TrueMeanF0(const SyntheticSpeech& s, double from, double to) {
  double weighted = 0, span = 0;
  for (const GlottalCycle& c : s.cycles) {
    const double a = std::max(c.startMs, from), b = std::min(c.endMs, to);
    if (b <= a) continue;
    weighted += c.f0Hz * (b - a);
    span += b - a;
  }
  return span > 0 ? weighted / span : 0;
}

// A vowel between two silences of 300 ms at 22.05 kHz.
SyntheticSpeech VowelBetweenSilences(VoiceSettings v, double voicedMs) {
  SpeechLayout layout;
  layout.sampleRate = 22050;
  v.voicedMs = voicedMs;
  layout.phonations = {v};
  layout.pausesMs = {300, 300};
  return MakeSyntheticSpeech(layout);
}

struct VowelCase {
  std::string name;
  double f0Hz;
  double hnrDb;  // 200: no noise
  Vowel vowel;
  std::vector<double> stepsHz;  // steady segments in turn, when not empty
  // Of the mean F0. Between steady segments the melody glides from one target to the next, where
  // the voice jumps: its mean lies a little off the voice's.
  double tolerance = 0.02;
};

void PrintTo(const VowelCase& c, std::ostream* os) { *os << c.name; }

class ProsodyPrintedMelody : public ::testing::TestWithParam<VowelCase> {};

TEST_P(ProsodyPrintedMelody, ReadsTheVoicesF0) {
  const VowelCase& c = GetParam();
  VoiceSettings v = MaleVoice(c.vowel);
  v.sampleRate = 22050;
  v.f0Hz = v.f0EndHz = c.f0Hz;
  v.hnrDb = c.hnrDb;
  v.rampMs = 15;
  v.seed = 5;
  if (!c.stepsHz.empty()) {
    v.contour = F0Contour::Steps;
    v.stepsHz = c.stepsHz;
  }
  // 0.8 s, or steady segments of 400 ms each.
  const SyntheticSpeech speech =
      VowelBetweenSilences(v, c.stepsHz.empty() ? 800 : 400.0 * static_cast<double>(c.stepsHz.size()));
  const PrintedPages printed(speech);
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  const double from = speech.phonations[0].startMs, to = speech.phonations[0].endMs;
  const double truth = TrueMeanF0(speech, from, to);
  ASSERT_GT(truth, 0);
  EXPECT_NEAR(PrintedMeanF0(printed), truth, c.tolerance * truth) << printed.Row("Mean");
  // Each steady segment has its own F0: the melody spans them all.
  if (!c.stepsHz.empty()) {
    const auto [low, high] = std::minmax_element(c.stepsHz.begin(), c.stepsHz.end());
    const std::vector<double> minimum = printed.Numbers("Min", 0), maximum = printed.Numbers("Max", 0);
    ASSERT_FALSE(minimum.empty());
    ASSERT_FALSE(maximum.empty());
    EXPECT_NEAR(minimum[0], *low, 0.03 * *low);
    EXPECT_NEAR(maximum[0], *high, 0.03 * *high);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProsodyPrintedMelody,
    ::testing::Values(VowelCase{"clean /a/ at 120 Hz", 120, 200, Vowel::A, {}},
                      VowelCase{"clean /a/ at 147 Hz", 147, 200, Vowel::A, {}},
                      VowelCase{"clean /a/ at 150 Hz", 150, 200, Vowel::A, {}},
                      VowelCase{"/o/ at 240 Hz with light noise", 240, 35, Vowel::O, {}},
                      VowelCase{"steady segments of 120, 150 and 180 Hz", 120, 200, Vowel::A, {120, 150, 180}, 0.03},
                      VowelCase{"steady segments of 150, 130 and 150 Hz", 150, 200, Vowel::E, {150, 130, 150}, 0.03}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The F0 the voice really had, one value per millisecond of its phonations: the realised cycle
// holding that millisecond.
struct F0Truth {
  double mean = 0, deviation = 0, minimum = 0, maximum = 0;
};

F0Truth TrueF0(const SyntheticSpeech& s) {
  std::vector<double> values;
  for (const PauseInterval& p : s.phonations)
    for (double t = std::ceil(p.startMs); t < p.endMs; t += 1)
      for (const GlottalCycle& c : s.cycles)
        if (t >= c.startMs && t < c.endMs) {
          values.push_back(c.f0Hz);
          break;
        }
  F0Truth truth;
  if (values.empty()) return truth;
  double sum = 0, squares = 0;
  for (double v : values) sum += v;
  truth.mean = sum / static_cast<double>(values.size());
  for (double v : values) squares += (v - truth.mean) * (v - truth.mean);
  truth.deviation = std::sqrt(squares / static_cast<double>(values.size()));
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  truth.minimum = *low;
  truth.maximum = *high;
  return truth;
}

VoiceSettings Phonation(double fromHz, double toHz, double ms, std::uint32_t seed, double jitterPercent = 0) {
  VoiceSettings v = MaleVoice(seed % 2 == 0 ? Vowel::O : Vowel::A);
  v.contour = fromHz == toHz ? F0Contour::Constant : F0Contour::Glide;
  v.f0Hz = fromHz;
  v.f0EndHz = toHz;
  v.voicedMs = ms;
  v.rampMs = 20;
  v.hnrDb = 30;
  v.jitterPercent = jitterPercent;
  v.seed = seed;
  return v;
}

// Phrases like those of the generated speech sample: a rise, a fall and a smaller rise.
std::vector<VoiceSettings> ProsodyPhrases() {
  std::vector<VoiceSettings> v;
  for (int k = 0; k < 3; ++k) v.push_back(Phonation(0, 0, 900, static_cast<std::uint32_t>(k + 1), 0.5));
  v[0].contour = v[1].contour = v[2].contour = F0Contour::Glide;
  v[0].f0Hz = 110, v[0].f0EndHz = 180;
  v[1].f0Hz = 180, v[1].f0EndHz = 115;
  v[2].f0Hz = 130, v[2].f0EndHz = 160;
  return v;
}

VoiceSettings Undulating(double f0Hz, double depthPercent, double rateHz, double ms) {
  VoiceSettings v = Phonation(f0Hz, f0Hz, ms, 6);
  v.vibratoPercent = depthPercent;
  v.vibratoHz = rateHz;
  return v;
}

struct ContourCase {
  std::string name;
  std::vector<VoiceSettings> phonations;
  std::vector<double> pausesMs;
};

void PrintTo(const ContourCase& c, std::ostream* os) { *os << c.name; }

class ProsodyPrintedContour : public ::testing::TestWithParam<ContourCase> {};

// The melody's mean, deviation, minimum and maximum over the automatic zone follow the F0 the
// voice had, whether it holds level, glides or falls.
TEST_P(ProsodyPrintedContour, TheMelodyTableFollowsTheVoice) {
  const ContourCase& c = GetParam();
  SpeechLayout layout;
  layout.sampleRate = 22050;
  layout.backgroundDbfs = -70;
  layout.seed = 7;
  layout.phonations = c.phonations;
  layout.pausesMs = c.pausesMs;
  const SyntheticSpeech speech = MakeSyntheticSpeech(layout);
  const PrintedPages printed(speech);
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  const F0Truth truth = TrueF0(speech);
  const std::vector<double> mean = printed.Numbers("Mean", 0), deviation = printed.Numbers("Std dev", 0),
                            minimum = printed.Numbers("Min", 0), maximum = printed.Numbers("Max", 0);
  ASSERT_FALSE(mean.empty() || deviation.empty() || minimum.empty() || maximum.empty()) << printed.Text();
  const std::string seen = "printed " + std::to_string(mean[0]) + " / " + std::to_string(deviation[0]) + " / " +
                           std::to_string(minimum[0]) + " / " + std::to_string(maximum[0]) + ", truth " +
                           std::to_string(truth.mean) + " / " + std::to_string(truth.deviation) + " / " +
                           std::to_string(truth.minimum) + " / " + std::to_string(truth.maximum);
  EXPECT_NEAR(mean[0], truth.mean, 0.02 * truth.mean) << seen;
  EXPECT_NEAR(deviation[0], truth.deviation, 0.15 * truth.deviation) << seen;
  EXPECT_NEAR(minimum[0], truth.minimum, 0.03 * truth.minimum) << seen;
  EXPECT_NEAR(maximum[0], truth.maximum, 0.03 * truth.maximum) << seen;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProsodyPrintedContour,
    ::testing::Values(
        ContourCase{"two steady vowels at 130 and 170 Hz with a pause between",
                    {Phonation(130, 130, 1000, 1), Phonation(170, 170, 1000, 2)},
                    {300, 600, 300}},
        ContourCase{"a glide from 110 to 180 Hz over 3 s", {Phonation(110, 180, 3000, 3)}, {300, 300}},
        ContourCase{"the same glide with 0.5 % jitter", {Phonation(110, 180, 3000, 3, 0.5)}, {300, 300}},
        ContourCase{"a fall from 200 to 120 Hz over 3 s", {Phonation(200, 120, 3000, 5)}, {300, 300}},
        ContourCase{"three glides and a steady vowel",
                    {Phonation(110, 180, 900, 1, 0.5), Phonation(180, 115, 900, 2, 0.5),
                     Phonation(130, 160, 900, 3, 0.5), Phonation(150, 150, 900, 4, 0.5)},
                    {300, 250, 480, 300, 300}},
        ContourCase{"phrases rising, falling and rising again", ProsodyPhrases(), {300, 250, 480, 300}},
        ContourCase{"a vowel whose F0 undulates twice a second by 8 %", {Undulating(150, 8, 2, 3000)}, {300, 300}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A vowel voiced from the first sample to the last, zone 0 to 3000 ms: no pause at all, so the
// melody and the intensity are measured throughout.
TEST(ProsodyPrinted, AVowelWithoutSilenceHasNoPause) {
  const SyntheticSpeech speech = SteadyVowel(22050, 3000);
  const PrintedPages printed(speech, 0, 3000);
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  const std::vector<double> percent = printed.Numbers("%", 0);
  ASSERT_GE(percent.size(), 2u) << printed.Row("%");
  EXPECT_EQ(percent[0], 0.0);
  EXPECT_EQ(percent[1], 100.0);
  const double truth = TrueMeanF0(speech, 0, 3000);
  EXPECT_NEAR(PrintedMeanF0(printed), truth, 0.02 * truth);
  EXPECT_EQ(printed.Numbers("Mean", 1).size(), 1u) << printed.Row("Mean", 1);
}

// A sung /a/ of 3 s from the first sample to the last whose level follows a gain in dB through
// evenly spaced knots (a crescendo, a swell), with a silence of `silenceMs` in its middle when
// that is not 0.
struct SwellCase {
  std::string name;
  std::vector<double> gainDb;
  double silenceMs;
};

void PrintTo(const SwellCase& c, std::ostream* os) { *os << c.name; }

SyntheticSpeech SwellingVowel(const SwellCase& c) {
  SpeechLayout layout;
  layout.sampleRate = 22050;
  layout.backgroundDbfs = -70;
  VoiceSettings v = FemaleVoice(Vowel::A);
  v.f0Hz = v.f0EndHz = 210;
  v.rampMs = 5;
  v.hnrDb = 30;
  v.jitterPercent = 0.3;
  v.shimmerPercent = 2;
  if (c.silenceMs > 0) {
    v.voicedMs = (3000 - c.silenceMs) / 2;
    VoiceSettings second = v;
    second.seed = 2;
    layout.phonations = {v, second};
    layout.pausesMs = {0, c.silenceMs, 0};
  } else {
    v.voicedMs = 3000;
    layout.phonations = {v};
    layout.pausesMs = {0, 0};
  }
  SyntheticSpeech speech = MakeSyntheticSpeech(layout);
  const double n = static_cast<double>(speech.speech.size());
  const double spans = static_cast<double>(c.gainDb.size() - 1);
  for (std::size_t i = 0; i < speech.speech.size(); ++i) {
    const double at = static_cast<double>(i) / n * spans;
    const std::size_t k = std::min(static_cast<std::size_t>(at), c.gainDb.size() - 2);
    const double db = c.gainDb[k] + (c.gainDb[k + 1] - c.gainDb[k]) * (at - static_cast<double>(k));
    speech.speech[i] = static_cast<std::int16_t>(std::lround(speech.speech[i] * std::pow(10.0, db / 20)));
  }
  return speech;
}

class ProsodyPrintedSwell : public ::testing::TestWithParam<SwellCase> {};

// However far the voice swells, it holds no pause; a real silence inside it still is one.
TEST_P(ProsodyPrintedSwell, OnlyASilenceIsAPause) {
  const SwellCase& c = GetParam();
  const PrintedPages printed(SwellingVowel(c));
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  const std::vector<double> durations = printed.Numbers("Duration (sec.)");
  ASSERT_EQ(durations.size(), 3u) << printed.Row("Duration (sec.)");
  EXPECT_NEAR(durations[0] * 1000, c.silenceMs, 30) << printed.Row("Duration (sec.)");
  EXPECT_NEAR(durations[2], 3.0, 0.05) << "measured whole";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProsodyPrintedSwell,
    ::testing::Values(SwellCase{"a crescendo of 20 dB", {-20, 0}, 0}, SwellCase{"soft, loud, soft by 20 dB", {-20, 0, -20}, 0},
                      SwellCase{"a crescendo of 12 dB", {-12, 0}, 0}, SwellCase{"a crescendo of 6 dB", {-6, 0}, 0},
                      SwellCase{"a crescendo of 20 dB broken by a silence of 500 ms", {-20, 0}, 500},
                      SwellCase{"a decrescendo of 20 dB", {0, -20}, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A plain WAVE file of a vowel that begins at its first sample and ends at its last, printed
// with no document: the whole recording is the zone, and its melody and intensity are printed.
TEST(ProsodyPrinted, AVowelWithoutLeadingPauseIsMeasuredWhole) {
  const SyntheticSpeech speech = SteadyVowel(22050, 2000);
  const PrintedPages printed(speech, 0, 0, true);
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  EXPECT_EQ(printed.ExitCode(), 0);
  EXPECT_NE(printed.Text().find("Analysis zone [0.0 ; 2.0 s]"), std::string::npos) << printed.Row("Analysis zone");
  const double truth = TrueMeanF0(speech, 0, 2000);
  EXPECT_NEAR(PrintedMeanF0(printed), truth, 0.02 * truth) << printed.Row("Mean");
  EXPECT_EQ(printed.Numbers("Mean", 1).size(), 1u) << printed.Row("Mean", 1);
  const std::vector<double> percent = printed.Numbers("%", 0);
  ASSERT_GE(percent.size(), 2u) << printed.Row("%");
  EXPECT_EQ(percent[1], 100.0);
}

// Connected speech with four known pauses (leading, two inner, trailing) over a faint background.
// The pause table holds the inner pauses of the automatic zone within 5 %; the intensity of the
// parts without silence stays above the silences' level (relative dB, as the derived channel
// gives it: each 10 ms frame's level less the mean of all frames), and says it is relative.
TEST(ProsodyPrinted, KnownPausesAndTheIntensityOfTheSpeechAlone) {
  const SyntheticSpeech speech = ProsodySpeech({300, 250, 480, 300});
  const PrintedPages printed(speech);
  if (!printed.Available()) GTEST_SKIP() << "the program or pdftotext is not here";
  ASSERT_EQ(speech.pauses.size(), 4u);
  const double inner = (speech.pauses[1].endMs - speech.pauses[1].startMs) +
                       (speech.pauses[2].endMs - speech.pauses[2].startMs);
  const std::vector<double> durations = printed.Numbers("Duration (sec.)");
  ASSERT_EQ(durations.size(), 3u) << printed.Row("Duration (sec.)");
  EXPECT_NEAR(durations[0] * 1000, inner, 0.05 * inner);

  // The frame levels the derived intensity holds, and the loudest frame inside a pause.
  const int frame = speech.sampleRate / 100;
  std::vector<double> levels;
  for (std::size_t i = 0; i + frame <= speech.speech.size(); i += static_cast<std::size_t>(frame)) {
    double sum = 0;
    for (int k = 0; k < frame; ++k) sum += static_cast<double>(speech.speech[i + k]) * speech.speech[i + k];
    levels.push_back(20 * std::log10(std::max(std::sqrt(sum / frame) / (std::sqrt(0.5) * 32767), 3.2e-6)));
  }
  double mean = 0;
  for (double l : levels) mean += l;
  mean /= static_cast<double>(levels.size());
  double silence = -1e9;
  for (const PauseInterval& p : speech.pauses)
    for (double t = p.startMs + 10; t + 20 < p.endMs; t += 10)
      silence = std::max(silence, levels[static_cast<std::size_t>(t / 10)] - mean);
  const std::vector<double> minimum = printed.Numbers("Min", 1);
  ASSERT_EQ(minimum.size(), 1u) << printed.Row("Min", 1);
  EXPECT_GT(minimum[0], silence + 20) << "silence at " << silence << " dB";
  const std::vector<double> range = printed.Numbers("Range", 1);
  ASSERT_EQ(range.size(), 1u);
  EXPECT_LT(range[0], 25);
  EXPECT_NE(printed.Text().find("Intensity non calibrated"), std::string::npos);
}

}  // namespace
