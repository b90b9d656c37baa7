// The EGG program starts the suite's recorder (here the stand-in peer program) for speech,
// intensity and EGG with F0 from the EGG, and tells it when the EGG is upside down; the
// recording it delivers opens as the new document.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientsTestSupport.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "KalimoEngineGlottra.h"
#include "LibRegistry.h"
#include "TestHome.h"

namespace {

using namespace torvi::test;

class GlottraRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", PeerPath("").c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", "torvi_peer_recorder"));
    ASSERT_TRUE(registry.SetMachineString("AppListener", "torvi_peer_hear"));
    torvi::io::Remove(Home() + "/peer.log");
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
