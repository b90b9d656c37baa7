// Glottra /p on a document as the session browser starts it: a real process that prints both
// pages to a PDF without any dialog (no phase reminder, no F0 question).
#include <gtest/gtest.h>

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
