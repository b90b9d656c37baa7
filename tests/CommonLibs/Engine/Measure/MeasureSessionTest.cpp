// A measurement engine that goes while the recorder feeds it in real time ends the session, so
// that the recorder does not run on for no one; an ordinary recording is the recorder's to end.
// The recorder is the peer program, started by the engine as the suite's recorder.
#include <gtest/gtest.h>

#include <memory>

#include "ClientsTestSupport.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "KalimoEngineMeasure.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RegisteredMessages.h"
#include "TestHome.h"

namespace {

using namespace torvi::test;

// Oral airflow only: no speech channel, so no playback server is started.
class AirflowEngine : public KalimoEngineMeasure {
 public:
  AirflowEngine() {
    AddChannel(FourCC("oaf "), ChannelDeclaration::kRequired);
    SetDocType("KMT", "Measure test files (*.KMT)|*.KMT||");
  }
};

class MeasureSession : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    EnsureApplication();
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", PeerPath("").c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", "torvi_peer_recorder"));
    torvi::io::Remove(Home() + "/peer.log");
    SetPeerMode("");
  }
};

}  // namespace

TEST_P(MeasureSession, AnEngineGoneDuringARealtimeSessionEndsIt) {
  const int mode = GetParam();
  auto engine = std::make_unique<AirflowEngine>();
  ASSERT_EQ(engine->LaunchRecorder(nullptr, mode), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(engine->GetRecorderMode(), mode);
  engine.reset();
  EXPECT_TRUE(WaitForLogLine("endpoll"));
}

INSTANTIATE_TEST_SUITE_P(ValuesAndBlocks, MeasureSession, ::testing::Values(1, 2));

TEST_F(MeasureSession, AnOrdinaryRecordingIsLeftToTheRecorder) {
  auto engine = std::make_unique<AirflowEngine>();
  ASSERT_EQ(engine->LaunchRecorder(nullptr, 0), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(engine->GetRecorderMode(), 0);
  engine.reset();
  // The recorder finishes its recording when told; nothing reached it before.
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kGoMessage), 0, 0);
  EXPECT_TRUE(WaitForLogLine("delivered"));
  EXPECT_EQ(CountLogLines("endpoll"), 0);
}
