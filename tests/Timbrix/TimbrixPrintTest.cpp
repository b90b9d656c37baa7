// Timbrix /p on a document: the PDF it writes holds the values of its result tables over the
// document's analysis zone, computed without any dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DataExperiment.h"
#include "TestHome.h"
#include "TimbrixMeasures.h"
#include "VoiceSignals.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool Exists(const std::string& path) { return std::system(("test -x '" + path + "'").c_str()) == 0; }

}  // namespace

TEST(TimbrixPrint, PdfHoldsTheTableValues) {
  const char* bin = std::getenv("TORVI_BIN");
  const std::string program = std::string(bin != nullptr ? bin : "") + "/Timbrix";
  if (bin == nullptr || !Exists(program) || std::system("command -v pdftotext >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the program or pdftotext is not built here";

  const std::string folder = torvi::test::MakeTempFolder();
  const std::string recording = folder + "/vowel.wsig", pdf = folder + "/vowel.pdf";
  const std::string document = folder + "/vowel.kta";
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  auto speech = torvi::test::SpeechSignal(voice);
  ASSERT_EQ(speech->WriteWSIGFile(recording.c_str()), 0);
  const float s = speech->GetDuration() / 2 - 500;
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", s);
  keys.SetFloat("CURSORDURATION", 1000);
  ASSERT_TRUE(keys.Save(document.c_str()));

  const std::string printed = Output("'" + program + "' /p '" + document + "' '" + pdf + "' 2>/dev/null");
  EXPECT_NE(printed.find(pdf), std::string::npos);
  const std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  ASSERT_FALSE(text.empty());

  // The same measures over the document's zone.
  // F0 is derived in the register printing uses when none was ever chosen.
  std::unique_ptr<DataSignal> f0(
      TimbrixMeasures::DeriveF0Signal(*speech, HighestF0OfRegister(kDefaultF0Register), nullptr));
  std::unique_ptr<DataSignal> intensity(TimbrixMeasures::DeriveIntensitySignal(*speech));
  ASSERT_TRUE(f0 && intensity);
  TimbrixMeasures measures;
  measures.SetSignals(speech.get(), f0.get(), intensity.get(), nullptr, nullptr);
  ASSERT_EQ(measures.AnalysePeriods(), 0);
  measures.ComputeCycleNoise();
  TimbrixResults r;
  measures.ComputeResults(s, 1000, 1024, r);
  for (const std::string& value : {FormatMeasure(kF0Table[0].format, r.f0[0]),
                                   FormatMeasure(kF0Table[5].format, r.f0[5]),
                                   FormatMeasure(kIntensityTable[3].format, r.intensity[3]),
                                   FormatMeasure(kNoiseTable[0].format, r.noise[0])})
    EXPECT_NE(text.find(value), std::string::npos) << value;
  EXPECT_NE(text.find("Analysis zone ["), std::string::npos);
  EXPECT_NE(text.find("Noise analysis ["), std::string::npos);
  EXPECT_NE(text.find("Radar diagram"), std::string::npos);

  // Without a PDF named, the pages go beside the document.
  const std::string beside = Output("'" + program + "' /p '" + recording + "' 2>/dev/null");
  EXPECT_NE(beside.find(folder + "/vowel.pdf"), std::string::npos) << beside;
  std::system(("rm -rf '" + folder + "'").c_str());
}
