// Prosody /p on the document of a speech-only recording, as a real process: both pages go to the
// PDF without any dialog (the F0 range is not asked; the current settings are used), the results
// page with the values of the document's zone, and nothing is written beside the recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CommandOutput.h"
#include "DataExperiment.h"
#include "ProsodySpeech.h"
#include "TestHome.h"

namespace fs = std::filesystem;

namespace {

using torvi::test::CommandOutput;

}  // namespace

TEST(ProsodyPrint, ASpeechOnlyRecordingPrintsBothPagesWithoutADialog) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Prosody";
  if (bin == nullptr || !fs::exists(program) || !torvi::test::CommandAvailable("pdftotext"))
    GTEST_SKIP() << "the program or pdftotext is not built here";

  const std::string folder = torvi::test::MakeTempFolder();
  const std::string recording = folder + "/speech.wa1", document = folder + "/speech.kod", pdf = folder + "/out.pdf";
  ASSERT_EQ(torvi::test::SpeechSignal(torvi::test::ProsodySpeech())->WriteWSIGFile(recording.c_str()), 0);
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", 500);
  keys.SetFloat("CURSORDURATION", 1500);
  ASSERT_TRUE(keys.Save(document.c_str()));

  // A dialog would wait for ever: the time limit turns it into a failure.
  const std::string printed =
      CommandOutput("QT_QPA_PLATFORM=offscreen timeout 120 '" + program + "' /p '" + document + "' '" + pdf + "' 2>/dev/null");
  EXPECT_NE(printed.find(pdf), std::string::npos) << printed;
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  for (const char* label : {"Wave", "Melody", "Intensity", "Pause", "Prosogram", "Parts without silence", "Total"})
    EXPECT_NE(text.find(label), std::string::npos) << label;
  EXPECT_NE(text.find("page 2/2"), std::string::npos);
  // The results of the document's zone, measured without a user.
  EXPECT_NE(text.find("Analysis zone [0.5 ; 2.0 s]"), std::string::npos);
  EXPECT_NE(text.find("100 %"), std::string::npos);
  EXPECT_NE(text.find(" Hz"), std::string::npos);

  // Printing saves nothing: no derived channel beside the recording.
  for (const char* extension : {".f0", ".int", ".pau"}) EXPECT_FALSE(fs::exists(folder + "/speech" + extension));
  fs::remove_all(folder);
}
