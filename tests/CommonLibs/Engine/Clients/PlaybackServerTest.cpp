// The playback client against the peer playback server, started by the client as a real process.
#include <gtest/gtest.h>

#include "ClientsTestSupport.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"

namespace {

using namespace torvi::test;
using torvi::sys::RegisterWindowMessage;

class PlaybackServer : public ::testing::Test {
 protected:
  // Servers quit on the manager's install message, as the real ones do.
  void TearDown() override {
    StopServers();
  }
  // Counts the log lines before the launch and waits for one more, so the line of an earlier
  // server in the same test cannot pass for the new one.
  void StartServer(const std::string& mode) {
    SetPeerMode(mode);
    const int before = CountLogLines("serving");
    ASSERT_EQ(client.LaunchServer(PeerPath("torvi_peer_hear")), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLogLines("serving") > before; }));
    ASSERT_TRUE(PlaybackClient::ServerRuns());
  }
  ProgramWindow window;
  PlaybackClient client;
  std::unique_ptr<DataSignal> signal = MakeRampSignal(FourCC("wave"), 22050, 44100);
  const UINT poll = RegisterWindowMessage("TORVIHEARPOLL");
  const UINT stop = RegisterWindowMessage("TORVIHEARSTOP");
  const UINT restart = RegisterWindowMessage("TORVIHEARRESTART");
};

TEST_F(PlaybackServer, PlaybackMovesTheCursorAndEnds) {
  StartServer("play");
  // A second start while one runs starts nothing.
  ASSERT_EQ(client.LaunchServer(PeerPath("torvi_peer_hear")), 0);
  EXPECT_TRUE(client.IsServerLaunched());

  ASSERT_EQ(client.Play(*signal, 500, 1500, window.Handle(), PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
  ASSERT_TRUE(window.WaitFor(stop));
  // The client does not see the STOP by itself here; the test passes it on, and only then does
  // IsPlaying turn false.
  client.Stopped();
  EXPECT_FALSE(client.IsPlaying());
  EXPECT_EQ(window.With(stop).front().lParam, 0);
  std::vector<float> cursor;
  for (const MSG& msg : window.With(poll)) cursor.push_back(client.PositionMs(static_cast<std::int32_t>(msg.lParam)));
  // Positions count from the start of the played stretch, and PositionMs adds its 500 ms: halfway
  // through the 1000 ms stretch is 1000, its end is 1500.
  EXPECT_EQ(cursor, (std::vector<float>{1000.0f, 1500.0f}));
  // At 22050 samples per second, the stretch starts at sample 11025 (500 ms) and is 22050 samples
  // long (1000 ms).
  EXPECT_EQ(LogLine("request"), "request " + std::to_string(window.Handle()) + " 22050 22050 " +
                                    std::to_string(RampSample(11025)));
  EXPECT_FALSE(torvi::io::Exists(PlaybackRequestPath()));  // the server deleted it
  EXPECT_EQ(CountLogLines("serving"), 1);
}

TEST_F(PlaybackServer, AnAbortStopsThePlayback) {
  StartServer("hold");
  ASSERT_EQ(client.Play(*signal, 0, 2000, window.Handle(), PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
  // The abort has to meet a request that the server has already taken up.
  ASSERT_TRUE(WaitForLogLine("request"));
  EXPECT_EQ(client.Abort(), 1);
  EXPECT_TRUE(client.IsPlaying());  // until the server answers
  ASSERT_TRUE(window.WaitFor(stop));
  EXPECT_EQ(window.With(stop).front().lParam, -1);
  client.Stopped();
  // With the STOP handled there is nothing left to abort, which the 0 reports.
  EXPECT_EQ(client.Abort(), 0);
  EXPECT_TRUE(WaitForLogLine("aborted"));
}

TEST_F(PlaybackServer, AServerThatCannotPlayIsStartedAgain) {
  StartServer("restart");
  ASSERT_EQ(client.Play(*signal, 0, 100, window.Handle(), PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
  ASSERT_TRUE(window.WaitFor(restart));
  ASSERT_TRUE(window.WaitFor(stop));
  EXPECT_EQ(window.With(stop).front().lParam, -1);
  client.Stopped();
  client.ScheduleRestart();
  ASSERT_TRUE(PumpUntil([&] { return client.RestartDue(); }));
  // Needed before the next start: while a server still runs, a launch starts nothing, and
  // StartServer would wait in vain for a new log line.
  ASSERT_TRUE(PumpUntil([] { return !PlaybackClient::ServerRuns(); }));  // the old one has closed
  StartServer("play");
  EXPECT_EQ(CountLogLines("serving"), 2);
  ASSERT_EQ(client.Play(*signal, 0, 100, window.Handle(), PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
  // The window still holds the STOP of the first request, so the test waits for a second one
  // instead of for any.
  EXPECT_TRUE(PumpUntil([&] { return window.With(stop).size() == 2; }));
}

}  // namespace
