// The board playback server as a real process, on the simulated board in real time: a request
// ends with one STOP after the board's end of queue and the board's WAV sink holds it on both
// channels; aborts, overlaps, one server at a time and the manager's install message. Skipped
// where the program is not built.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ClientsTestSupport.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "KalimoLib.h"
#include "MessageBus.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "WindowHandles.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;

std::string AudivoPath() { return BinFolder() + "/Audivo"; }
std::string SinkPath() { return torvi::sys::RuntimeFolder() + "/daq-output.wav"; }

// The interleaved frames of the board's WAV sink.
std::vector<short> ReadSink() {
  std::ifstream in(SinkPath(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<short> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

class AudivoProcess : public ProgramProcess {
 public:
  AudivoProcess() : ProgramProcess(AudivoPath()) {}
};

class AudivoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!torvi::io::Exists(AudivoPath())) GTEST_SKIP() << "Audivo is not built here";
    EnsureApplication();
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", BinFolder().c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppListener", "Audivo.exe"));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIMANAGERINSTALL"), 0, 0);
    EXPECT_TRUE(PumpUntil([] { return !PlaybackClient::ServerRuns(); }));
  }
  std::string RequestPath() const { return TemporaryFolderSlash() + PlaybackRequest::kFileName; }
  void Play(ProgramWindow& requester, float fromMs, float toMs) {
    ASSERT_EQ(client.Play(*signal, fromMs, toMs, requester.Handle(), RequestPath()),
              PlaybackClient::PlayResult::Started);
  }
  std::vector<UINT> Sequence(const ProgramWindow& window) const {
    std::vector<UINT> sequence;
    for (const MSG& msg : window.received) {
      if (msg.message == poll || msg.message == stop) sequence.push_back(msg.message);
    }
    return sequence;
  }

  PlaybackClient client;
  std::unique_ptr<DataSignal> signal = MakeRampSignal(FourCC("wave"), 22050, 44100);
  const UINT poll = RegisterWindowMessage("TORVIHEARPOLL");
  const UINT stop = RegisterWindowMessage("TORVIHEARSTOP");
};

TEST_F(AudivoProcessTest, ARequestPollsEndsOnceAfterTheBoardAndTheSinkHoldsItOnBothChannels) {
  ProgramWindow window;
  const std::vector<HWND> known = LiveWindows();
  ASSERT_EQ(client.LaunchServer(AudivoPath()), 0);
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(window, 500, 1000);
  ASSERT_TRUE(window.WaitFor(stop));
  EXPECT_FALSE(torvi::io::Exists(RequestPath())) << "the server deleted it";
  std::vector<LPARAM> polls;
  for (const MSG& msg : window.With(poll)) polls.push_back(msg.lParam);
  ASSERT_FALSE(polls.empty());
  EXPECT_TRUE(std::is_sorted(polls.begin(), polls.end()));
  EXPECT_EQ(Sequence(window).back(), stop);
  ASSERT_EQ(window.With(stop).size(), 1u);
  EXPECT_EQ(window.With(stop).front().lParam, 0);
  const std::vector<short> played = ReadSink();
  ASSERT_EQ(played.size(), 2u * 11025);
  for (unsigned i = 0; i < 11025; ++i) {
    ASSERT_EQ(played[2 * i], RampSample(11025 + i)) << i;
    ASSERT_EQ(played[2 * i + 1], RampSample(11025 + i)) << i;
  }
}

TEST_F(AudivoProcessTest, AbortsAndOverlapsEachGetOneStopMinusOne) {
  ProgramWindow first, second, third;
  const std::vector<HWND> known = LiveWindows();
  AudivoProcess server;
  ASSERT_TRUE(WaitForServerWindow(known));
  // An abort with no request answers no one and leaves the server as it was.
  MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIHEARABORT"), 0, 0);
  Play(first, 0, 2000);
  ASSERT_TRUE(first.WaitFor(poll));
  EXPECT_EQ(client.Abort(), 1);
  ASSERT_TRUE(first.WaitFor(stop));
  client.Stopped();
  EXPECT_EQ(first.With(stop).front().lParam, -1);

  // A request while another plays: the running one is aborted and the new one refused, each
  // with its one STOP.
  Play(second, 0, 2000);
  ASSERT_TRUE(second.WaitFor(poll));
  client.Stopped();
  Play(third, 0, 100);
  ASSERT_TRUE(third.WaitFor(stop));
  EXPECT_EQ(third.With(stop).front().lParam, -1);
  ASSERT_TRUE(second.WaitFor(stop));
  EXPECT_EQ(second.With(stop).front().lParam, -1);
  client.Stopped();
  // The server plays on.
  ProgramWindow fourth;
  Play(fourth, 0, 100);
  ASSERT_TRUE(fourth.WaitFor(stop));
  EXPECT_EQ(fourth.With(stop).front().lParam, 0);
  EXPECT_EQ(Sequence(first).back(), stop) << "no POLL after the STOP";
  EXPECT_EQ(first.With(stop).size(), 1u);
  EXPECT_EQ(second.With(stop).size(), 1u);
  EXPECT_EQ(third.With(stop).size(), 1u);
  EXPECT_TRUE(server.IsRunning());
}

TEST_F(AudivoProcessTest, OneServerAtATimeAndTheInstallMessageEndsItWithMinusOne) {
  const std::vector<HWND> known = LiveWindows();
  AudivoProcess first;
  ASSERT_TRUE(WaitForServerWindow(known));
  AudivoProcess second;
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitStatus(), 255);
  EXPECT_TRUE(first.IsRunning());
  MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIMANAGERINSTALL"), 0, 0);
  ASSERT_TRUE(first.WaitForExit());
  EXPECT_EQ(first.ExitStatus(), 255);
}

}  // namespace
