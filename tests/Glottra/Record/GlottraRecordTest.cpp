// The EGG program starts the suite's recorder (here the stand-in peer program) for speech,
// intensity and EGG with F0 from the EGG, and tells it when the EGG is upside down; a selected
// analysis zone plays exactly its samples through the stand-in playback server.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ClientsTestSupport.h"
#include "EggRecording.h"
#include "FileIo.h"
#include "GraphZone.h"
#include "IpcTestSupport.h"
#include "KalimoEngineGlottra.h"
#include "MessageBus.h"
#include "TestHome.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;

class GlottraRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    SetPeerMode("hold");
  }
  void TearDown() override { StopServers(); }
};

}  // namespace

TEST_F(GlottraRecord, TheRecorderIsAskedForSpeechIntensityAndEggWithF0FromTheEgg) {
  struct Case {
    int reversed;
    const char* line;
  };
  const Case cases[] = {{0, "start wave int glo /f0egg"}, {1, "start wave int glo /f0egg /revegg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Otherwise the wait below could be met by the start line of the previous case.
    torvi::io::Remove(Home() + "/peer.log");
    SetPeerMode("hold");
    auto engine = std::unique_ptr<KalimoEngine>(CreateEngine());
    auto* glottra = dynamic_cast<KalimoEngineGlottra*>(engine.get());
    ASSERT_NE(glottra, nullptr);
    glottra->GetSettings().reversed = c.reversed;
    glottra->OnRecord();
    ASSERT_TRUE(WaitForLogLine("start")) << PeerLogText();
    EXPECT_EQ(LogLine("start"), c.line);
    EXPECT_EQ(glottra->GetRecorderMode(), 0) << "an ordinary recording, not real time";
    engine->EndRecorderSession();
    engine.reset();
    StopServers();
  }
}

TEST_F(GlottraRecord, ASelectedZonePlaysExactlyTheZone) {
  InstallPeers();
  SetPeerMode("");
  const std::string folder = MakeTempFolder();
  torvi::test::SpeechLayout layout = torvi::test::EggSampleLayout();
  layout.sampleRate = 22050;
  // The rate is kept in the layout and again in each phonation, so both must change together.
  for (auto& p : layout.phonations) p.sampleRate = 22050;
  const torvi::test::EggRecording r = torvi::test::MakeEggRecording(layout);
  ASSERT_TRUE(torvi::test::WriteEggRecording(r, folder + "/take", true));
  auto engine = std::unique_ptr<KalimoEngine>(CreateEngine());
  auto* glottra = dynamic_cast<KalimoEngineGlottra*>(engine.get());
  // The filter holds a reference to the local engine, so it is removed before the engine is
  // destroyed at the end of the test.
  MessageBus::SetMessageFilter([&](MSG& msg) { return engine && engine->PreTranslateMessage(&msg) ? TRUE : FALSE; });
  ASSERT_NE(engine->GetMainWindowHandle(), 0u);
  ASSERT_TRUE(WaitForLogLine("serving"));
  ASSERT_EQ(glottra->OpenDocument((folder + "/take.wa1").c_str(), 1), 1);
  glottra->OnCommand5200();
  GraphZone* zone = glottra->GetZone();
  ASSERT_NE(zone, nullptr);
  zone->SetSelected(TRUE);
  glottra->OnPlayback();
  ASSERT_TRUE(WaitForLogLine("request")) << PeerLogText();
  std::istringstream line(LogLine("request"));
  std::string word;
  long long window = 0, count = 0, rate = 0, first = 0;
  // The request line carries, after its first word, the window, the sample count, the rate and the
  // value of the first sample.
  line >> word >> window >> count >> rate >> first;
  const DataSignal* wave = glottra->GetWave();
  const long long from = wave->MsToIndex(zone->GetX()), to = wave->MsToIndex(zone->GetX() + zone->GetWidth());
  EXPECT_EQ(rate, 22050);
  // One sample of slack allows for rounding the zone's ends; the first sample below must match
  // exactly.
  EXPECT_NEAR(static_cast<double>(count), static_cast<double>(to - from), 1.0);
  EXPECT_EQ(first, wave->GetData()[from]);
  MessageBus::SetMessageFilter(nullptr);
  engine.reset();
  RemoveTree(folder);
}
