// The vowel feedback program fed by the sound-card recorder's real capture chain: ALSA's file
// plugin reads two channels of generated speech (a quiet room, then /a/, then /i/), the recorder's
// document captures them in block mode and writes each buffer into the record map, and the
// program, whose session started the recorder by its name, analyses every block it is told of.
// The recorder's document runs in this process (its program's window does not start captures);
// the program the session starts only has to exist.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "CTapiroDoc.h"
#include "CommonStrings.h"
#include "IpcTestSupport.h"
#include "KalimoEngineMatcher.h"
#include "LibRegistry.h"
#include "MatcherVoices.h"
#include "MciWaveIn.h"
#include "TestHome.h"
#include "WindowEndpoint.h"
#include "WorkstationInputs.h"

namespace {

using namespace torvi::test;
namespace fs = std::filesystem;

KalimoEngineMatcher* Engine() { return dynamic_cast<KalimoEngineMatcher*>(KalimoEngine::Get()); }

TEST(MatcherSoundCard, TheRecordersCaptureMovesTheCrossToAThenI) {
  const Pose& pose = kSoundCard;
  const int second = static_cast<int>(pose.rate) / pose.blockSamples + 1;
  std::vector<std::int16_t> speech = RoomNoise(static_cast<std::size_t>(4 * second * pose.blockSamples), 21);
  for (std::uint32_t k = 0; k < 4; ++k) Append(speech, VowelBlocks(Vowel::A, pose, second / 2, 23 + k));
  Append(speech, RoomNoise(static_cast<std::size_t>(second * pose.blockSamples / 2), 27));
  for (std::uint32_t k = 0; k < 4; ++k) Append(speech, VowelBlocks(Vowel::I, pose, second / 2, 28 + k));
  Append(speech, RoomNoise(static_cast<std::size_t>(20 * second * pose.blockSamples), 32));
  const std::string folder = Home() + "/input";
  fs::create_directories(folder + "/alsa");
  {
    // Both channels carry the speech, interleaved as the device delivers them.
    std::vector<std::int16_t> stereo;
    stereo.reserve(2 * speech.size());
    for (std::int16_t s : speech) {
      stereo.push_back(s);
      stereo.push_back(s);
    }
    ASSERT_TRUE(WriteRawSamples(folder + "/input.raw", stereo));
    std::ofstream rc(folder + "/alsa/asoundrc");
    rc << "pcm.matcher_sample {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << folder
       << "/input.raw\"\n  format \"raw\"\n}\n";
  }
  // ALSA reads its configuration once per process: this test is its executable's only one.
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  ::setenv("TORVI_AUDIO_INPUT", "matcher_sample", 1);

  // The session starts "Tapiro": the sound-card recorder by its name, a program that exits at once.
  EnsureApplication();
  const std::string applications = Home() + "/apps";
  fs::create_directories(applications);
  fs::create_symlink("/bin/true", applications + "/Tapiro");
  LibRegistry registry("Kalimo");
  ASSERT_TRUE(registry.SetMachineString("PathApplications", (applications + "/").c_str()));
  ASSERT_TRUE(registry.SetMachineString("AppRecorder", "Tapiro.exe"));
  ASSERT_TRUE(registry.SetMachineString("AppListener", "none"));
  torvi::res::InstallCommonDialogs();
  auto app = std::make_unique<CKalimoMFCApp>("Matcher");
  app->SetArguments({});
  ASSERT_TRUE(app->InitInstance());
  app->RunIdlePasses(2);
  ASSERT_NE(Engine(), nullptr);
  auto* doc = dynamic_cast<CKalimoMFCDoc*>(app->GetDocTemplate()->GetDocument());
  ASSERT_TRUE(doc->GetViews().front()->OnCommand(5320, 0));
  ASSERT_EQ(Engine()->GetRecorderMode(), 2);
  EXPECT_EQ(Engine()->GetRealtimeSpeechRate(), KalimoEngine::kSoundCardSpeechRate);

  CTapiroCommandLineInfo info;
  info.Parse({"wave", "wav2", "/minimize", "/rtb", std::to_string(Engine()->GetMainWindowHandle())});
  auto recorder = std::make_unique<CTapiroDoc>(info);
  ASSERT_TRUE(recorder->OnNewDocument());
  auto inputWindow = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == kWaveInDataMessage) recorder->OnInputData();
  });
  ASSERT_EQ(recorder->StartAcquisition(inputWindow->Handle()), 0);

  std::vector<int> seen;
  const bool reached = PumpUntil([&] {
    float f1 = 0, f2 = 0;
    Engine()->GetChart()->GetPoint(&f1, &f2);
    if (f1 < FLT_MAX && f2 < FLT_MAX) {
      const int target = NearestTarget(f1, f2);
      if (seen.empty() || seen.back() != target) seen.push_back(target);
    }
    return std::find(seen.begin(), seen.end(), kTargetA) != seen.end() &&
           std::find(seen.begin(), seen.end(), kTargetI) != seen.end();
  });
  recorder->GetWaveIn()->Stop();
  const int blocks = Engine()->GetBlockCount();
  ASSERT_TRUE(doc->GetViews().front()->OnCommand(5321, 0));
  std::string path;
  for (int t : seen) path += std::to_string(t) + " ";
  ASSERT_TRUE(reached) << "targets reached: " << path << "after " << blocks << " blocks";
  EXPECT_LT(std::find(seen.begin(), seen.end(), kTargetA), std::find(seen.begin(), seen.end(), kTargetI))
      << "the /a/ comes first: " << path;
  EXPECT_GT(Engine()->GetNoiseFloor(), MatcherCalibration::kInitialFloorDb) << "the calibration ran";
  recorder.reset();
  app.reset();
}

}  // namespace
