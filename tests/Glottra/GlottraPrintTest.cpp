// Glottra /p on a document as the session browser starts it: a real process that prints both
// pages to a PDF without any dialog (no phase reminder, no F0 question).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommandOutput.h"
#include "DataExperiment.h"
#include "EggRecording.h"
#include "TestHome.h"

namespace {

using torvi::test::CommandOutput;

bool Exists(const std::string& path) { return std::system(("test -x '" + path + "'").c_str()) == 0; }

// The number printed after a label on its line of the PDF's text; NAN when there is none.
double PrintedValue(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return NAN;
  const std::size_t end = text.find('\n', at);
  const std::string line = text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size());
  const std::size_t digit = line.find_first_of("0123456789");
  return digit == std::string::npos ? NAN : std::atof(line.c_str() + digit);
}

}  // namespace

TEST(GlottraPrint, BothPagesPrintWithoutADialog) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Glottra";
  if (bin == nullptr || !Exists(program) || !torvi::test::CommandAvailable("pdftotext"))
    GTEST_SKIP() << "the program or pdftotext is not built here";
  torvi::test::ScopedTorviHome home;
  const std::string folder = torvi::test::MakeTempFolder();
  const torvi::test::EggRecording r = torvi::test::MakeEggRecording(torvi::test::EggSampleLayout());
  // An F0 of the speech: a user would be asked whether to compute it again.
  ASSERT_TRUE(torvi::test::WriteEggRecording(r, folder + "/take", true, 1, 0));
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", 500);
  keys.SetFloat("CURSORDURATION", 1000);
  ASSERT_TRUE(keys.Save((folder + "/take.kul").c_str()));
  const std::string pdf = folder + "/take.pdf";

  // No user: a dialog would never close, so a time limit tells it.
  const std::string printed =
      CommandOutput("timeout 120 '" + program + "' /p '" + folder + "/take.kul' '" + pdf + "' 2>/dev/null");
  EXPECT_NE(printed.find(pdf), std::string::npos);
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  ASSERT_FALSE(text.empty());
  for (const char* label : {"Wave", "E.G.G.", "Closed Quotient", "EGG statistics", "Intensity statistics",
                            "Mean spectrum", "Analysis zone [500 ; 1500 ms]", "jitter factor"})
    EXPECT_NE(text.find(label), std::string::npos) << label;
  EXPECT_NE(text.find('\f'), std::string::npos) << "two pages";
  torvi::test::RemoveTree(folder);
}

// Sustained vowels whose EGG carries 0.5 to 2 % noise, F0 computed from the EGG, printed: the
// jitter factor within 0.3 point of the truth over the zone.
TEST(GlottraPrint, JitterOfNoisyEggsIsTheVoicesOwn) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Glottra";
  if (bin == nullptr || !Exists(program) || !torvi::test::CommandAvailable("pdftotext"))
    GTEST_SKIP() << "the program or pdftotext is not built here";
  struct Case {
    double noisePercent, jitter, plateauMs;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{0.5, 0.6, 3.0, 41}, Case{1.0, 0.0, 1.5, 42}, Case{2.0, 1.2, 2.0, 43}}) {
    SCOPED_TRACE(testing::Message() << c.noisePercent << " % noise, jitter " << c.jitter << " %");
    torvi::test::ScopedTorviHome home;
    const std::string folder = torvi::test::MakeTempFolder();
    torvi::test::PiecewiseEggShape shape;
    shape.plateauMs = c.plateauMs;
    shape.noiseDb = -20 * std::log10(c.noisePercent / 100);
    shape.seed = c.seed;
    const torvi::test::EggRecording r =
        torvi::test::MakeEggRecording(torvi::test::SustainedEggLayout(150, c.jitter, c.seed), shape);
    ASSERT_TRUE(torvi::test::WriteEggRecording(r, folder + "/take", false));
    const auto& phonation = r.speech.phonations[0];
    const double z0 = std::round(phonation.startMs + 100), z1 = std::round(phonation.endMs - 100);
    DataExperiment keys;
    keys.SetFloat("CURSORPOS", static_cast<float>(z0));
    keys.SetFloat("CURSORDURATION", static_cast<float>(z1 - z0));
    ASSERT_TRUE(keys.Save((folder + "/take.kul").c_str()));
    const std::string pdf = folder + "/take.pdf";
    CommandOutput("timeout 120 '" + program + "' /p '" + folder + "/take.kul' '" + pdf + "' 2>/dev/null");
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    const double printed = PrintedValue(text, "jitter factor");
    ASSERT_TRUE(std::isfinite(printed)) << text;
    EXPECT_NEAR(printed, r.TrueJitterFactor(z0, z1), 0.3);
    torvi::test::RemoveTree(folder);
  }
}
