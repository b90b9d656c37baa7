// The voice quality program plays its analysis zone through the sound-card playback server, which
// it starts itself as a real process ("AppListener" empty, the server among the built programs):
// the cursor moves and the sound, on ALSA's file plugin, is the zone's. Skipped where the server
// is not built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CKalimoMFCApp.h"
#include "CFrameWnd.h"
#include "CSingleDocTemplate.h"
#include "CommonStrings.h"
#include "FileIo.h"
#include "GraphCursor.h"
#include "GraphZone.h"
#include "KalimoEngineTimbrix.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "PlaybackClient.h"
#include "RegisteredMessages.h"
#include "TestHome.h"
#include "VoiceSignals.h"

// After the program's headers: Qt's keyword macros would rename their parameters.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace fs = std::filesystem;

namespace {

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > timeoutMs) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<short> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<short> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

class TimbrixPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TORVI_BIN");
    bin_ = bin != nullptr ? bin : "";
    if (!torvi::io::Exists(bin_ + "/Listra")) GTEST_SKIP() << "Listra is not built here";
    folder_ = torvi::test::MakeTempFolder();
    output_ = folder_ + "/played.raw";
    ::setenv("TORVI_AUDIO_OUTPUT", ("file:FILE=" + output_ + ",FORMAT=raw").c_str(), 1);
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", bin_.c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppListener", ""));
    KalimoEngineTimbrix::SetRegisterChooser([] { return 4; });
  }
  void TearDown() override {
    app_.reset();
    KalimoEngineTimbrix::SetRegisterChooser(nullptr);
    // A server just started holds its mutex before it listens on the bus: ask until it has gone.
    const UINT install = torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL");
    bool gone = false;
    for (int asked = 0; !gone && asked < 30; ++asked) {
      torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, install, 0, 0);
      gone = PumpUntil([] { return !PlaybackClient::ServerRuns(); }, 1000);
    }
    EXPECT_TRUE(gone) << "the playback server is still running";
    ::unsetenv("TORVI_AUDIO_OUTPUT");
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  std::string bin_, folder_, output_;
  std::unique_ptr<CKalimoMFCApp> app_;
};

TEST_F(TimbrixPlayback, TheZonePlaysThroughTheSoundCardServer) {
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  const std::string path = folder_ + "/vowel.wsig";
  ASSERT_EQ(torvi::test::SpeechSignal(voice)->WriteWSIGFile(path.c_str()), 0);
  torvi::res::InstallCommonDialogs();
  app_ = std::make_unique<CKalimoMFCApp>("Timbrix");
  app_->SetArguments({path});
  ASSERT_TRUE(app_->InitInstance());
  auto* engine = dynamic_cast<KalimoEngineTimbrix*>(KalimoEngine::Get());
  ASSERT_NE(engine, nullptr);
  // The engine started the server, which holds its mutex before it has a window; the play
  // command below waits for that window itself, as a user's click right after start-up would.
  ASSERT_TRUE(PumpUntil([] { return PlaybackClient::ServerRuns(); })) << "the engine started the server";

  engine->MakeZone(300, 400);
  ASSERT_NE(engine->GetZone(), nullptr);
  engine->GetZone()->SetSelected(TRUE);  // the user clicked it: the playback plays the zone
  std::vector<float> cursor;
  engine->OnPlayback();
  ASSERT_EQ(engine->IsPlaying(), 1);
  ASSERT_TRUE(PumpUntil([&] {
    app_->RunIdlePasses(2);
    if (GraphCursor* c = engine->GetPlaybackCursor()) {
      if (cursor.empty() || cursor.back() != c->GetX()) cursor.push_back(c->GetX());
    }
    return engine->IsPlaying() == 0;
  }));
  EXPECT_EQ(engine->GetErrorCode(), 0) << engine->GetErrorText();
  ASSERT_GE(cursor.size(), 2u) << "the cursor moved";
  EXPECT_TRUE(std::is_sorted(cursor.begin(), cursor.end()));
  EXPECT_GE(cursor.front(), 300.0f);
  EXPECT_LE(cursor.back(), 700.0f);

  const DataSignal* speech = engine->GetSpeech();
  const unsigned first = speech->MsToIndex(300);
  const unsigned count = speech->MsToIndex(700) - first;
  ASSERT_TRUE(PumpUntil([&] { return ReadRaw(output_).size() >= 2u * count; }));
  const std::vector<short> played = ReadRaw(output_);
  ASSERT_EQ(played.size(), 2u * count);
  for (unsigned i = 0; i < count; ++i) {
    ASSERT_EQ(played[2 * i], speech->GetSample(first + i)) << i;
    ASSERT_EQ(played[2 * i + 1], speech->GetSample(first + i)) << i;
  }
}

}  // namespace
