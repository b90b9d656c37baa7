// The sound-card playback server as a real process, on ALSA's file plugin: the stand-in server's
// cases again, checked by the protocol and by the file the sound went to, then its life as a
// process (one at a time, after a crash, the manager's install message) and the framework's
// playback command. Skipped where the program is not built.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CKalimoMFCApp.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "DisplayManager.h"
#include "CKalimoMFCView.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "IpcTestSupport.h"
#include "KalimoLib.h"
#include "MessageBus.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"
#include "TestHome.h"
#include "WindowHandles.h"
#include "UserMessage.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;

std::string ListraPath() { return BinFolder() + "/Listra"; }
std::string OutputFile() { return Home() + "/played.raw"; }

// Sound goes into a raw file through ALSA's file plugin, in real time.
void UseFileOutput() {
  ::setenv("TORVI_AUDIO_OUTPUT", ("file:FILE=" + OutputFile() + ",FORMAT=raw").c_str(), 1);
}

std::vector<short> ReadFile() {
  std::ifstream in(OutputFile(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<short> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// What the output file holds once `frames` frames are there (the plugin writes as it plays).
std::vector<short> ReadOutput(unsigned frames) {
  PumpUntil([&] { return ReadFile().size() >= 2u * frames; });
  return ReadFile();
}

// The samples of the ramp signal from `first` on, each on both sides.
::testing::AssertionResult HoldsEachTwice(const std::vector<short>& played, unsigned first, unsigned count) {
  if (played.size() != 2u * count) return ::testing::AssertionFailure() << played.size() << " samples played";
  for (unsigned i = 0; i < count; ++i) {
    const short expected = RampSample(first + i);
    if (played[2 * i] != expected || played[2 * i + 1] != expected) {
      return ::testing::AssertionFailure() << "frame " << i << " is " << played[2 * i] << "/" << played[2 * i + 1]
                                           << ", not " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

class ListraProcess : public ProgramProcess {
 public:
  ListraProcess() : ProgramProcess(ListraPath()) {}
};

class ListraProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!torvi::io::Exists(ListraPath())) GTEST_SKIP() << "Listra is not built here";
    EnsureApplication();
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", BinFolder().c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppListener", "Listra.exe"));
    UseFileOutput();
  }
  void TearDown() override {
    StopServers();
    ::unsetenv("TORVI_AUDIO_OUTPUT");
  }
  std::string RequestPath() const { return TemporaryFolderSlash() + PlaybackRequest::kFileName; }
  void Play(ProgramWindow& requester, float fromMs, float toMs) {
    ASSERT_EQ(client.Play(*signal, fromMs, toMs, requester.Handle(), RequestPath()),
              PlaybackClient::PlayResult::Started);
  }
  // The protocol's messages a window received, in order.
  std::vector<UINT> Sequence(const ProgramWindow& window) const {
    std::vector<UINT> sequence;
    for (const MSG& msg : window.received) {
      if (msg.message == poll || msg.message == stop || msg.message == restart) sequence.push_back(msg.message);
    }
    return sequence;
  }

  // The ramp as a document of the engine's program, in a folder of its own; answers the document.
  std::string WriteTake(const std::string& folder) {
    const std::string document = folder + "/take.kta";
    EXPECT_EQ(signal->WriteWSIGFile((folder + "/take.wa1").c_str()), 0);
    EXPECT_TRUE(WriteSignalFile(FourCC("f0  "), folder + "/take.f0"));
    EXPECT_TRUE(torvi::io::WriteAllAtomic(document, "TORVI Experiment File\n"));
    return document;
  }
  // Selects [fromMs, toMs] on the wave graph of the program's first page, as a drag would.
  static Graph2DRegistry* Select(CKalimoMFCApp& app, float fromMs, float toMs) {
    DisplayManager* dm = app.GetView()->GetDisplayManager();
    auto* waveGraph = dynamic_cast<Graph2D*>(dm->GetGraph(0, 1, 0));
    EXPECT_NE(waveGraph, nullptr);
    Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
    registry->selectionOwner = waveGraph;
    registry->selectionStart = fromMs;
    registry->selectionEnd = toMs;
    return registry;
  }

  PlaybackClient client;
  std::unique_ptr<DataSignal> signal = MakeRampSignal(FourCC("wave"), 22050, 44100);
  const UINT poll = RegisterWindowMessage("TORVIHEARPOLL");
  const UINT stop = RegisterWindowMessage("TORVIHEARSTOP");
  const UINT restart = RegisterWindowMessage("TORVIHEARRESTART");
};

TEST_F(ListraProcessTest, ARequestMovesTheCursorPlaysEverySampleOnBothSidesAndEndsOnce) {
  ProgramWindow window;
  const std::vector<HWND> known = LiveWindows();
  ASSERT_EQ(client.LaunchServer(ListraPath()), 0);
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(window, 500, 1000);
  ASSERT_TRUE(window.WaitFor(stop));
  EXPECT_FALSE(torvi::io::Exists(RequestPath())) << "the server deleted it";
  std::vector<LPARAM> polls;
  for (const MSG& msg : window.With(poll)) polls.push_back(msg.lParam);
  ASSERT_FALSE(polls.empty());
  EXPECT_TRUE(std::is_sorted(polls.begin(), polls.end()));
  EXPECT_LE(polls.back(), 11025);
  EXPECT_GE(client.PositionMs(static_cast<std::int32_t>(polls.back())), 500.0f);
  EXPECT_EQ(Sequence(window).back(), stop);
  EXPECT_EQ(window.With(stop).size(), 1u);
  EXPECT_EQ(window.With(stop).front().lParam, 0);
  EXPECT_TRUE(HoldsEachTwice(ReadOutput(11025), 11025, 11025));
}

TEST_F(ListraProcessTest, AnAbortAnswersStopMinusOneAndTheServerPlaysOn) {
  ProgramWindow first, second;
  const std::vector<HWND> known = LiveWindows();
  ListraProcess server;
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(first, 0, 2000);
  ASSERT_TRUE(first.WaitFor(poll));
  EXPECT_EQ(client.Abort(), 1);
  ASSERT_TRUE(first.WaitFor(stop));
  client.Stopped();
  EXPECT_EQ(first.With(stop).front().lParam, -1);

  // A second request plays to its end; nothing more reached the first window meanwhile.
  Play(second, 0, 100);
  ASSERT_TRUE(second.WaitFor(stop));
  EXPECT_EQ(second.With(stop).front().lParam, 0);
  EXPECT_EQ(Sequence(first).back(), stop) << "no POLL after the STOP";
  EXPECT_EQ(first.With(stop).size(), 1u);
  EXPECT_TRUE(server.IsRunning());
}

TEST_F(ListraProcessTest, AnOutputThatDoesNotExistRestartsTheServer) {
  ::setenv("TORVI_AUDIO_OUTPUT", "torvi_no_such_device", 1);
  ProgramWindow window;
  const std::vector<HWND> known = LiveWindows();
  ListraProcess broken;
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(window, 0, 100);
  ASSERT_TRUE(window.WaitFor(restart));
  EXPECT_EQ(Sequence(window), (std::vector<UINT>{stop, restart}));
  EXPECT_EQ(window.With(stop).front().lParam, -1);
  ASSERT_TRUE(broken.WaitForExit());
  EXPECT_EQ(broken.ExitStatus(), 0);
  client.Stopped();

  // The next server, with an output that works, plays.
  UseFileOutput();
  ListraProcess next;
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(window, 0, 100);
  ASSERT_TRUE(PumpUntil([&] { return window.With(stop).size() == 2; }));
  EXPECT_EQ(window.With(stop).back().lParam, 0);
  EXPECT_TRUE(HoldsEachTwice(ReadOutput(2205), 0, 2205));
}

TEST_F(ListraProcessTest, OneServerAtATimeAndAKilledOneLeavesItsPlace) {
  ProgramWindow window;
  const std::vector<HWND> known = LiveWindows();
  ListraProcess first;
  ASSERT_TRUE(PumpUntil([] { return PlaybackClient::ServerRuns(); }));
  ListraProcess second;
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitStatus(), 255);
  EXPECT_TRUE(first.IsRunning());

  first.Kill();
  ASSERT_FALSE(PlaybackClient::ServerRuns());
  ListraProcess third;
  ASSERT_TRUE(WaitForServerWindow(known));
  Play(window, 0, 100);
  ASSERT_TRUE(window.WaitFor(stop));
  EXPECT_EQ(window.With(stop).front().lParam, 0);

  MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIMANAGERINSTALL"), 0, 0);
  ASSERT_TRUE(third.WaitForExit());
  EXPECT_EQ(third.ExitStatus(), 0);
}

// The framework's playback command, with the engine starting the server it finds in the registry.
TEST_F(ListraProcessTest, ThePlaybackCommandPlaysTheSelection) {
  const std::string folder = MakeTempFolder();
  const std::string document = WriteTake(folder);
  {
    std::vector<HWND> known = LiveWindows();
    auto app = std::make_unique<CKalimoMFCApp>("EngineTest");
    app->SetArguments({document});
    ASSERT_TRUE(app->InitInstance());
    known.push_back(app->GetDocTemplate()->GetFrame()->GetSafeHwnd());
    ASSERT_TRUE(WaitForServerWindow(known));
    Graph2DRegistry* registry = Select(*app, 200, 700);  // samples 4410 to 15435
    auto* frame = dynamic_cast<CMainFrame*>(app->GetDocTemplate()->GetFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->OnCmdMsg(5002));
    KalimoEngine* engine = KalimoEngine::Get();
    EXPECT_EQ(engine->IsPlaying(), 1);
    ASSERT_TRUE(PumpUntil([&] {
      app->RunIdlePasses(2);
      return engine->IsPlaying() == 0;
    }));
    registry->selectionOwner = nullptr;
    EXPECT_EQ(engine->GetPlaybackCursor(), nullptr) << "the STOP removed it";
    EXPECT_TRUE(HoldsEachTwice(ReadOutput(11025), 4410, 11025));
  }
  RemoveTree(folder);
}

// The server the program found at its start dies: the playback command starts one again, as at
// start-up, and waits for it, so the request is heard and played.
TEST_F(ListraProcessTest, ThePlaybackCommandStartsAServerAgainWhenItsServerDied) {
  const std::string folder = MakeTempFolder();
  const std::string document = WriteTake(folder);
  {
    std::vector<HWND> known = LiveWindows();
    ListraProcess crashed;
    ASSERT_TRUE(WaitForServerWindow(known));
    auto app = std::make_unique<CKalimoMFCApp>("EngineTest");
    app->SetArguments({document});
    ASSERT_TRUE(app->InitInstance());
    crashed.Kill();
    ASSERT_FALSE(PlaybackClient::ServerRuns());
    Graph2DRegistry* registry = Select(*app, 0, 1000);  // samples 0 to 22050
    auto* frame = dynamic_cast<CMainFrame*>(app->GetDocTemplate()->GetFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->OnCmdMsg(5002));
    KalimoEngine* engine = KalimoEngine::Get();
    EXPECT_TRUE(PlaybackClient::ServerRuns());
    EXPECT_EQ(engine->IsPlaying(), 1);
    ASSERT_TRUE(PumpUntil([&] {
      app->RunIdlePasses(2);
      return engine->IsPlaying() == 0;
    }));
    registry->selectionOwner = nullptr;
    EXPECT_NE(engine->GetErrorCode(), 7) << "answered, not timed out";
    EXPECT_TRUE(HoldsEachTwice(ReadOutput(22050), 0, 22050));
  }
  RemoveTree(folder);
}

// Nothing can be played: the program says so, and not when its user stopped the playback.
TEST_F(ListraProcessTest, ThePlaybackCommandSaysWhyNothingWasPlayed) {
  const std::string folder = MakeTempFolder();
  const std::string document = WriteTake(folder);
  std::vector<std::string> shown;
  torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message.text);
    return torvi::IDOK;
  });
  {
    ::setenv("TORVI_AUDIO_OUTPUT", "torvi_no_such_device", 1);
    std::vector<HWND> known = LiveWindows();
    ListraProcess broken;
    ASSERT_TRUE(WaitForServerWindow(known));
    auto app = std::make_unique<CKalimoMFCApp>("EngineTest");
    app->SetArguments({document});
    ASSERT_TRUE(app->InitInstance());
    known = LiveWindows();
    // The servers started from now on play into the file; the one running cannot open its output.
    UseFileOutput();
    Graph2DRegistry* registry = Select(*app, 0, 1500);
    auto* frame = dynamic_cast<CMainFrame*>(app->GetDocTemplate()->GetFrame());
    ASSERT_NE(frame, nullptr);
    KalimoEngine* engine = KalimoEngine::Get();
    auto waitUntilStopped = [&] {
      return PumpUntil([&] {
        app->RunIdlePasses(2);
        return engine->IsPlaying() == 0;
      });
    };
    ASSERT_TRUE(frame->OnCmdMsg(5002));
    ASSERT_EQ(engine->IsPlaying(), 1);
    ASSERT_TRUE(waitUntilStopped());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "Nothing was played: the playback server \"Listra\" could not play it (its output cannot be opened, "
              "or another program's playback took its place).");

    // The server the program starts again, on the server's request, plays; the user's own stop
    // is no failure.
    ASSERT_TRUE(broken.WaitForExit());
    ASSERT_TRUE(PumpUntil([&] {
      app->RunIdlePasses(2);
      return PlaybackClient::ServerRuns();
    }));
    ASSERT_TRUE(WaitForServerWindow(known));
    ASSERT_TRUE(frame->OnCmdMsg(5002));
    ASSERT_TRUE(PumpUntil([] { return ReadFile().size() >= 2u * 2205; }));
    ASSERT_TRUE(frame->OnCmdMsg(5002));  // stops the playback
    ASSERT_TRUE(waitUntilStopped());
    registry->selectionOwner = nullptr;
    EXPECT_EQ(shown.size(), 1u) << shown.back();
  }
  torvi::SetUserMessagePresenter(nullptr);
  RemoveTree(folder);
}

}  // namespace
