// Printing from the command line, as a clinician's script does it, against the window: every
// analysis program prints its sample document with exit status 0, and every row label and table
// cell its window shows once its idle passes have run is in the PDF's text. A recording with no
// stored zone (a plain WAVE) prints measured tables too.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PpmImage.h"
#include "SyntheticVoice.h"
#include "TestHome.h"
#include "WsigFixtures.h"

namespace {

using torvi::test::CommandOutput;

std::string Bin() {
  const char* bin = std::getenv("TORVI_BIN");
  return bin != nullptr ? bin : "";
}

bool Built(const std::string& name) { return std::system(("test -x '" + Bin() + "/" + name + "'").c_str()) == 0; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The exit status of a shell command; its standard output and error are dropped.
int Status(const std::string& command) {
  const std::string out = CommandOutput("{ " + command + " ; } >/dev/null 2>&1; echo $?");
  return out.empty() ? -1 : std::atoi(out.c_str());
}

// Runs of blanks become one space: a cell's text is one line of the PDF whatever its spacing.
std::string Squeezed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    const bool isBlank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (isBlank && !blank && !out.empty()) out += ' ';
    if (!isBlank) out += c;
    blank = isBlank;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string PdfText(const std::string& pdf) { return Squeezed(CommandOutput("pdftotext " + Quoted(pdf) + " - 2>/dev/null")); }

struct Cell {
  std::string where;
  std::string text;
};

// The row labels and cells the window shows, as "<page>\t<where>\t<text>" lines of the shot tool.
std::vector<Cell> ReadCells(const std::string& path) {
  std::vector<Cell> cells;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    cells.push_back({"page " + line.substr(0, first) + " " + line.substr(first + 1, second - first - 1),
                     Squeezed(line.substr(second + 1))});
  }
  return cells;
}

struct Program {
  const char* name;
  const char* tool;      // the sample's generator in build/bin
  const char* document;  // the sample document's name in the folder
  bool toolTakesFolder;  // the generator is given the folder, else the document
  bool hasTables;        // its window shows at least one table
  int measures = 0;      // at least this many shown cells are measures (begin with a digit)
};

const Program kPrograms[] = {
    {"Timbrix", "timbrix-sample", "sample.kta", false, true},
    {"Prosody", "prosody-sample", "sample.kod", false, true},
    {"Glottra", "glottra-sample", "sample.kul", false, true},
    {"Spectrogram", "spectrogram-sample", "glide.kry", true, true},
    {"Phonetogram", "phonetogram-sample", "sample.kan", true, false},
    {"Rhinomanometry", "measure-sample", "sample.kem", false, true},
    {"Effigra", "measure-sample", "sample.kob", false, true, 10},
    {"Sustora", "measure-sample", "sample.kyl", false, true},
    {"Nasilo", "measure-sample", "sample.kaz", false, true},
    {"Pulmeta", "measure-sample", "sample.kuf", false, true},
    {"Bandolo", "measure-sample", "sample.kip", false, false},
};

// The programs and their screenshot tools run here as a user starts them: shown in a window, they
// would start the playback server built beside them, and leave it running after the test. Each
// test's home names an empty applications folder.
void NoPlaybackServer() { ASSERT_TRUE(torvi::test::RegisterEmptyApplicationsFolder()); }

class PrintedResults : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(NoPlaybackServer()); }
};

TEST_P(PrintedResults, ThePrintCarriesEveryCellTheWindowShows) {
  const Program& p = GetParam();
  if (!Built(p.name) || !Built(std::string(p.name) + "Shot") || !Built(p.tool) ||
      !torvi::test::CommandAvailable("pdftotext"))
    GTEST_SKIP() << "the program, its tools or pdftotext are not built here";
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string document = folder + "/" + p.document, pdf = folder + "/printed.pdf";
  ASSERT_EQ(Status(Quoted(Bin() + "/" + p.tool) + " " + Quoted(p.toolTakesFolder ? folder : document)), 0);

  const std::string cellsFile = folder + "/cells.txt";
  ASSERT_EQ(Status(Quoted(Bin() + "/" + p.name + "Shot") + " " + Quoted(cellsFile) + " -6 " + Quoted(document)), 0);
  const std::vector<Cell> cells = ReadCells(cellsFile);
  int values = 0;
  for (const Cell& c : cells) values += c.text.empty() ? 0 : 1;
  if (p.hasTables) {
    EXPECT_GT(values, 4) << "the window shows its results";
  }
  int measures = 0;
  for (const Cell& c : cells) measures += !c.text.empty() && std::isdigit(static_cast<unsigned char>(c.text[0])) ? 1 : 0;
  EXPECT_GE(measures, p.measures) << "the sample's measures are shown, not only the tables' headings";

  ASSERT_EQ(Status(Quoted(Bin() + "/" + p.name) + " /p " + Quoted(document) + " " + Quoted(pdf)), 0);
  const std::string text = PdfText(pdf);
  ASSERT_FALSE(text.empty());
  for (const Cell& c : cells) {
    if (c.text.empty()) continue;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.where << ": \"" << c.text << "\"";
  }
  torvi::test::RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, PrintedResults, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// A 16-bit mono WAVE file of the samples.
bool WriteWave(const std::string& path, int rate, const std::vector<std::int16_t>& samples) {
  std::vector<std::vector<std::int32_t>> frames;
  frames.reserve(samples.size());
  for (std::int16_t s : samples) frames.push_back({s});
  return torvi::test::WriteFile(path, torvi::test::WaveFile(16, static_cast<std::uint32_t>(rate), frames));
}

// The numbers of a table's value column as the PDF's text gives them: the cells after its zone
// heading ("Analysis zone [1000;2000 ms] 220.00 Hz 0.18 Hz ..."), units skipped; `which` counts
// the tables headed so, from 0.
std::vector<double> ColumnAfter(const std::string& text, const std::string& heading, int which, std::size_t count) {
  std::size_t at = text.find(heading);
  for (int k = 0; k < which && at != std::string::npos; ++k) at = text.find(heading, at + 1);
  std::vector<double> numbers;
  if (at == std::string::npos || (at = text.find("] ", at)) == std::string::npos) return numbers;
  std::istringstream words(text.substr(at + 2));
  std::string word;
  while (numbers.size() < count && words >> word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') numbers.push_back(value);
  }
  return numbers;
}

// A plain WAVE holds only the speech: no zone, no F0, no intensity. Printed, its standard zone is
// measured as the A key measures it in the window.
TEST(PrintedResults, APlainWaveIsMeasuredOverTheStandardZone) {
  ASSERT_NO_FATAL_FAILURE(NoPlaybackServer());
  if (!Built("Timbrix") || !torvi::test::CommandAvailable("pdftotext"))
    GTEST_SKIP() << "the program or pdftotext is not built here";
  const std::string folder = torvi::test::MakeTempFolder();
  struct Case {
    const char* name;
    std::vector<std::int16_t> samples;
    int rate;
    double f0;
  };
  std::vector<Case> cases;
  {
    // A steady tone of 220 Hz, 3 s at 22050 Hz.
    const int rate = 22050;
    std::vector<std::int16_t> tone(static_cast<std::size_t>(3 * rate));
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / rate));
    cases.push_back({"tone", tone, rate, 220});
  }
  {
    // A woman's /e/ through the formants of her vowel, with jitter, shimmer and breath noise.
    torvi::test::VoiceSettings settings = torvi::test::FemaleVoice(torvi::test::Vowel::E);
    settings.sampleRate = 22050;
    settings.f0Hz = settings.f0EndHz = 205;
    settings.silenceBeforeMs = 300;
    settings.voicedMs = 2500;
    settings.silenceAfterMs = 300;
    settings.jitterPercent = 1.0;
    settings.shimmerPercent = 5;
    settings.hnrDb = 18;
    settings.noiseColour = torvi::test::NoiseColour::Breath;
    settings.rampMs = 40;
    settings.seed = 7;
    const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(settings);
    cases.push_back({"vowel", voice.speech, voice.sampleRate, settings.f0Hz});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wave = folder + "/" + c.name + ".wav", pdf = folder + "/" + c.name + ".pdf";
    ASSERT_TRUE(WriteWave(wave, c.rate, c.samples));
    ASSERT_EQ(Status(Quoted(Bin() + "/Timbrix") + " /p " + Quoted(wave) + " " + Quoted(pdf)), 0);
    const std::string text = PdfText(pdf);
    // F0 table: mean, deviation, variation, absolute jitter, RAP, jitter factor, jitter ratio.
    const std::vector<double> f0 = ColumnAfter(text, "Analysis zone [", 0, 7);
    ASSERT_EQ(f0.size(), 7u) << text;
    EXPECT_NEAR(f0[0], c.f0, c.f0 * 0.02) << text;
    EXPECT_TRUE(f0[5] >= 0 && f0[5] < 5) << f0[5];
    // Intensity table: its mean first.
    const std::vector<double> intensity = ColumnAfter(text, "Analysis zone [", 1, 1);
    ASSERT_EQ(intensity.size(), 1u) << text;
    EXPECT_TRUE(intensity[0] > 30 && intensity[0] < 120) << intensity[0];
    // Noise table: the F0 found last.
    const std::vector<double> noise = ColumnAfter(text, "Noise analysis [", 0, 5);
    ASSERT_EQ(noise.size(), 5u) << text;
    EXPECT_NEAR(noise[4], c.f0, c.f0 * 0.03) << text;
  }
  torvi::test::RemoveTree(folder);
}

// Pixels of a rendered page inside a band given in fractions of its width and height.
int CountIn(const torvi::test::PpmImage& page, double left, double top, double right, double bottom,
            bool (*wanted)(const unsigned char* rgb)) {
  int count = 0;
  for (int y = static_cast<int>(top * page.height); y < static_cast<int>(bottom * page.height); ++y)
    for (int x = static_cast<int>(left * page.width); x < static_cast<int>(right * page.width); ++x)
      count += wanted(page.Pixel(x, y)) ? 1 : 0;
  return count;
}

// The tape program's page is a panel of buttons, made by the window when it first shows them. A
// print from the command line, where no window ever shows, carries them too: the five track
// captions in the upper row, the green play mark and the black stop square in the lower one.
TEST(PrintedResults, TheTapePanelPrintsWithoutAWindowEverShowingIt) {
  ASSERT_NO_FATAL_FAILURE(NoPlaybackServer());
  if (!Built("Bandolo") || !Built("measure-sample") || !torvi::test::CommandAvailable("pdftoppm"))
    GTEST_SKIP() << "the program, its sample or pdftoppm is not built here";
  const std::string folder = torvi::test::MakeTempFolder();
  const std::string document = folder + "/sample.kip", pdf = folder + "/panel.pdf";
  ASSERT_EQ(Status(Quoted(Bin() + "/measure-sample") + " " + Quoted(document)), 0);
  ASSERT_EQ(Status(Quoted(Bin() + "/Bandolo") + " /p " + Quoted(document) + " " + Quoted(pdf)), 0);
  ASSERT_EQ(Status("pdftoppm -r 60 -singlefile " + Quoted(pdf) + " " + Quoted(folder + "/panel")), 0);
  torvi::test::PpmImage page;
  ASSERT_TRUE(torvi::test::ReadPpm(folder + "/panel.ppm", page));

  const auto dark = [](const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; };
  const auto green = [](const unsigned char* p) { return p[1] > 100 && p[0] < 90 && p[2] < 90; };
  // The track row lies between a fifth and two fifths of the page's height, the panel between
  // the page's margins (a twentieth of its width on either side); each caption is in the middle
  // of its fifth of the panel.
  for (int track = 0; track < 5; ++track) {
    const double middle = 0.05 + 0.18 * (track + 0.5);
    EXPECT_GT(CountIn(page, middle - 0.03, 0.22, middle + 0.03, 0.36, dark), 5) << "track " << track + 1;
  }
  // The transport row fills the lower half; the level meter keeps to the right quarter.
  EXPECT_GT(CountIn(page, 0.05, 0.5, 0.25, 0.9, green), 20) << "the play mark";
  EXPECT_GT(CountIn(page, 0.3, 0.5, 0.45, 0.9, dark), 20) << "the stop mark";
  torvi::test::RemoveTree(folder);
}

}  // namespace
