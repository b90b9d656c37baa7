// The engine's recording and playback operations against the peer recorder and playback server,
// both started by the engine itself as real processes: alone (real-time feed, playback cursor,
// time-out, restart) and inside the framework (a recording becomes the new document after the
// save prompt; the playback command plays the selection).
#include <chrono>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "Clock.h"
#include "DisplayManager.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "GraphCursor.h"
#include "IpcTestSupport.h"
#include "Joystick.h"
#include "JoystickFifo.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PeerProtocol.h"
#include "PlaybackClient.h"
#include "RecorderClient.h"
#include "RegisteredMessages.h"
#include "ScriptedMessages.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "Trace.h"
#include "UserMessage.h"
#include "WindowEndpoint.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;
namespace peer = torvi::test::peer;
namespace fs = std::filesystem;

void Broadcast(const char* name) { MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage(name), 0, 0); }

// The test engine, keeping what reaches the program's operations.
class ClientsEngine : public TestEngine {
 public:
  struct Block {
    int waveCount, wav2Count;
    short waveFirst, wav2Seventh;
  };
  int OnRealtimeBlock() override {
    Block block{};
    const short* wave = GetRealtimeBuffer(FourCC("wave"), &block.waveCount);
    const short* wav2 = GetRealtimeBuffer(FourCC("wav2"), &block.wav2Count);
    block.waveFirst = wave && block.waveCount > 0 ? wave[0] : 0;
    block.wav2Seventh = wav2 && block.wav2Count > 7 ? wav2[7] : 0;
    blocks.push_back(block);
    return 1;
  }
  int OnHearPoll(float ms) override {
    polls.push_back(ms);
    const int result = TestEngine::OnHearPoll(ms);
    cursor.push_back(GetPlaybackCursor() ? GetPlaybackCursor()->GetX() : -1.0f);
    return result;
  }
  int OnHearStop(int status) override {
    stops.push_back(status);
    return TestEngine::OnHearStop(status);
  }
  std::vector<Block> blocks;
  std::vector<float> polls, cursor;
  std::vector<int> stops;
};

// ---- the engine alone ----

class EngineClients : public PeerEngineTest<ClientsEngine> {
 protected:
  // Declaring "wave" starts the playback server, in the mode given.
  void Make(const std::string& mode) {
    SetPeerMode(mode);
    engine_ = std::make_unique<ClientsEngine>();
    MessageBus::SetMessageFilter([this](MSG& msg) { return engine_ && engine_->PreTranslateMessage(&msg) ? TRUE : FALSE; });
    ASSERT_NE(engine_->GetMainWindowHandle(), 0u);
    ASSERT_TRUE(WaitForLogLine("serving"));
  }
  DataSignal* AddTwoSecondWave() {
    DataSignal* signal = MakeRampSignal(FourCC("wave"), 22050, 44100).release();
    EXPECT_GT(engine_->AddSignal("wave", signal), 0);
    return signal;
  }
};

TEST_F(EngineClients, RealtimeValuesReachTheProgramScaledAndInOrder) {
  Make("");
  engine_->StartRealtimeRecorder();
  ASSERT_EQ(engine_->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([&] { return engine_->realtime.size() == static_cast<std::size_t>(peer::kValueCount); }));
  for (int i = 0; i < peer::kValueCount; ++i) {
    EXPECT_EQ(engine_->realtime[i].first, FourCC("f0  "));
    EXPECT_FLOAT_EQ(engine_->realtime[i].second, static_cast<float>((i + 1) * 1000 - 5000) / 10.0f);
  }
  EXPECT_EQ(LogLine("start"), "start wave f0 int /rtv " + std::to_string(engine_->GetMainWindowHandle()));
  // Asked again while it runs: it comes to the front, nothing else starts.
  engine_->StartRealtimeRecorder();
  engine_->OnRecord();
  EXPECT_TRUE(PumpUntil([] { return CountLogLines("bringtotop") == 2; }));
  engine_->StopRealtimeRecorder();
  EXPECT_EQ(engine_->IsRecorderActive(), 0);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  EXPECT_EQ(CountLogLines("start"), 1);
  EXPECT_EQ(engine_->EndRecorderSession(), 0);
}

TEST_F(EngineClients, ALiveSessionEndedRightAfterItsStartEndsItsRecorder) {
  Make("late");  // the recorder has its window a second after its start
  engine_->StartRealtimeRecorder();
  ASSERT_EQ(engine_->IsRecorderActive(), 1);
  engine_->StopRealtimeRecorder();
  EXPECT_EQ(engine_->IsRecorderActive(), 0);
  ASSERT_TRUE(WaitForLogLine("endpoll")) << "the recorder heard the end";
  EXPECT_EQ(CountLogLines("start"), 1);
}

TEST_F(EngineClients, RealtimeBlocksFillTheSlotsInOrder) {
  Make("");
  ASSERT_EQ(engine_->LaunchRecorder(nullptr, 2), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(LogLine("start"), "start wave f0 int /rtb " + std::to_string(engine_->GetMainWindowHandle()));
  for (int block = 1; block <= peer::kBlockCount; ++block) {
    SCOPED_TRACE(block);
    ASSERT_TRUE(PumpUntil([&] { return engine_->blocks.size() == static_cast<std::size_t>(block); }));
    const ClientsEngine::Block& got = engine_->blocks.back();
    EXPECT_EQ(got.waveCount, peer::kBlockSamples);
    EXPECT_EQ(got.wav2Count, peer::kBlockSamples);
    EXPECT_EQ(got.waveFirst, peer::BlockSample(block, 1, 0));
    EXPECT_EQ(got.wav2Seventh, peer::BlockSample(block, 5, 7));
    Broadcast(peer::kNextMessage);
  }
  EXPECT_EQ(KalimoEngine::GetRealtimeSlot(FourCC("iop ")), 3);
  EXPECT_EQ(engine_->SendRecorderHardwareSetting(FourCC("f0  "), 2), 1);
  EXPECT_TRUE(WaitForLogLine("setting"));
  EXPECT_EQ(LogLine("setting"), "setting 2 f0");
  EXPECT_EQ(engine_->EndRecorderSession(), 1);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  int count = -1;
  EXPECT_EQ(engine_->GetRealtimeBuffer(FourCC("wave"), &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(EngineClients, TheRecorderIsStartedByTheRegistryAndTheWorkstationRules) {
  Make("hold");
  LibRegistry* registry = engine_->GetRegistry();
  // A first-generation recorder on an acoustic-only workstation: the rate first, no airflow.
  ASSERT_TRUE(registry->SetMachineInt("Uvo2Recorder", 0));
  ASSERT_TRUE(registry->SetMachineInt("UVO2AcousticOnly", 1));
  engine_->AddChannel(FourCC("oaf "), 0);
  engine_->AddChannel(FourCC("paus"), -1);
  engine_->OnRecord();
  ASSERT_EQ(engine_->IsRecorderActive(), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(LogLine("start"), "start 100000 wave f0 int");
  EXPECT_EQ(engine_->EndRecorderSession(), 1);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  registry->SetMachineInt("Uvo2Recorder", 1);
  registry->SetMachineInt("UVO2AcousticOnly", 0);

  // While the board recorder runs nothing is started; the user hears why (no error is recorded).
  {
    auto board = torvi::sys::NamedMutex::Create("KALIMORECORDERMUTEX", true);
    ASSERT_TRUE(board);
    const int errors = engine_->reported;
    ScriptedMessages boxes;
    EXPECT_EQ(engine_->LaunchRecorder(nullptr, 0), 0);
    engine_->OnRecord();
    EXPECT_EQ(engine_->IsRecorderActive(), 0);
    EXPECT_EQ(engine_->reported, errors);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0].rfind("The board recorder is in use", 0), 0u) << boxes.texts[0];
  }
  // A recorder that cannot be started: error 5 with its path, and the engine stays idle.
  ASSERT_TRUE(registry->SetMachineString("AppRecorder", "NoSuchRecorder"));
  EXPECT_EQ(engine_->LaunchRecorder(nullptr, 0), 0);
  EXPECT_EQ(engine_->GetErrorCode(), 5);
  EXPECT_EQ(std::string(engine_->GetErrorText()),
            "Process creation error, could not launch " + PeerPath("NoSuchRecorder"));
  EXPECT_EQ(engine_->IsRecorderActive(), 0);
  EXPECT_EQ(CountLogLines("start"), 1);
}

// The same with the board recorder itself running: its mutex keeps every recorder from starting.
TEST_F(EngineClients, WhileTheBoardRecorderRunsNoRecorderIsStarted) {
  const std::string capturo = BinFolder() + "/Capturo";
  if (BinFolder().empty() || !torvi::io::Exists(capturo)) GTEST_SKIP() << "Capturo is not built here";
  Make("hold");
  ProgramProcess recorder(capturo);
  ASSERT_TRUE(PumpUntil([] { return RecorderClient::BoardRecorderRuns(); }));
  // Its note, written once its document is made, names who holds it: here nobody but itself.
  ASSERT_TRUE(PumpUntil([] { return torvi::io::Exists(TemporaryFolderSlash() + "~uvoboard.own"); }));
  const int errors = engine_->reported;
  ScriptedMessages boxes;
  EXPECT_EQ(engine_->LaunchRecorder(nullptr, 0), 0);
  engine_->OnRecord();
  EXPECT_EQ(engine_->IsRecorderActive(), 0);
  EXPECT_EQ(engine_->reported, errors);
  EXPECT_EQ(CountLogLines("start"), 0);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "The board recorder is in use: Capturo runs on its own. End that first, then try again.");
  recorder.Kill();
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); }));
}

TEST_F(EngineClients, RecordingIsRefusedWhenTheWorkstationCannotRecordARequiredChannel) {
  Make("deliver");
  ASSERT_TRUE(engine_->GetRegistry()->SetMachineInt("UVO2AcousticOnly", 1));
  engine_ = nullptr;
  engine_ = std::make_unique<ClientsEngine>();
  EXPECT_EQ(engine_->AddChannel(FourCC("oaf "), 1), 0);
  torvi::TraceCapture trace;
  engine_->OnRecord();
  EXPECT_TRUE(trace.Contains("MessageBeep"));
  EXPECT_EQ(engine_->IsRecorderActive(), 0);
  engine_->GetRegistry()->SetMachineInt("UVO2AcousticOnly", 0);
  EXPECT_EQ(CountLogLines("start"), 0);
}

TEST_F(EngineClients, PlaybackMovesTheCursorAndTheStopRemovesIt) {
  Make("play");
  DataSignal* wave = AddTwoSecondWave();
  ASSERT_EQ(engine_->PlaySignal(wave, 500, 1500), 1);
  EXPECT_EQ(engine_->IsPlaying(), 1);
  ASSERT_NE(engine_->GetPlaybackCursor(), nullptr);
  EXPECT_EQ(engine_->GetPlaybackCursor()->GetX(), 500.0f);
  EXPECT_STREQ(engine_->GetPlaybackCursor()->GetUnit(), "ms");
  // A second request while playing is refused.
  EXPECT_EQ(engine_->PlaySignal(wave, 0, 100), 0);
  EXPECT_STREQ(engine_->GetErrorText(), "hearing system still in use");
  ASSERT_TRUE(PumpUntil([&] { return !engine_->stops.empty(); }));
  EXPECT_EQ(engine_->stops, std::vector<int>{0});
  EXPECT_EQ(engine_->polls, (std::vector<float>{1000.0f, 1500.0f}));
  EXPECT_EQ(engine_->cursor, engine_->polls);
  EXPECT_EQ(engine_->GetPlaybackCursor(), nullptr);
  EXPECT_EQ(engine_->IsPlaying(), 0);
  EXPECT_EQ(LogLine("request"), "request " + std::to_string(engine_->GetMainWindowHandle()) + " 22050 22050 " +
                                    std::to_string(RampSample(11025)));
  // Ranges are clamped to the signal; an empty one sends nothing.
  EXPECT_EQ(engine_->PlaySignal(wave, 2500, 3000), 0);
  EXPECT_EQ(engine_->IsPlaying(), 0);
  EXPECT_EQ(CountLogLines("request"), 1);
}

TEST_F(EngineClients, AnAbortEndsThePlaybackAndASilentServerTimesOut) {
  Make("hold");
  DataSignal* wave = AddTwoSecondWave();
  ASSERT_EQ(engine_->PlaySignal(wave, 0, 2000), 1);
  ASSERT_TRUE(WaitForLogLine("request"));
  EXPECT_EQ(engine_->AbortPlayback(), 1);
  EXPECT_EQ(engine_->IsPlaying(), 1) << "until the server answers";
  ASSERT_TRUE(PumpUntil([&] { return engine_->IsPlaying() == 0; }));
  EXPECT_EQ(engine_->stops, std::vector<int>{-1});
  EXPECT_EQ(engine_->AbortPlayback(), 0);

  // The server is gone: the request stays unanswered until the duration plus 5 s have passed.
  StopServers();
  VirtualClock clock(0xFFFFF000u);  // across the clock's wrap
  ASSERT_EQ(engine_->PlaySignal(wave, 0, 1000), 1);
  ASSERT_NE(engine_->GetPlaybackCursor(), nullptr);
  clock.now += 6000;
  engine_->OnIdle();
  EXPECT_EQ(engine_->IsPlaying(), 1);
  clock.now += 1;
  engine_->OnIdle();
  EXPECT_EQ(engine_->IsPlaying(), 0);
  EXPECT_EQ(engine_->GetErrorCode(), 7);
  EXPECT_STREQ(engine_->GetErrorText(), "hear server is down");
  EXPECT_NE(engine_->GetPlaybackCursor(), nullptr) << "the cursor stays where it was";
  // The next request goes out and keeps using that cursor.
  GraphCursor* kept = engine_->GetPlaybackCursor();
  ASSERT_EQ(engine_->PlaySignal(wave, 0, 1000), 1);
  EXPECT_EQ(engine_->GetPlaybackCursor(), kept);
}

TEST_F(EngineClients, AServerThatCannotPlayIsStartedAgain) {
  Make("restart");
  SetPeerMode("play");  // the next server plays
  DataSignal* wave = AddTwoSecondWave();
  ASSERT_EQ(engine_->PlaySignal(wave, 0, 100), 1);
  ASSERT_TRUE(WaitForLogLine("restart"));
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("serving") == 2; }));
  EXPECT_EQ(engine_->stops, std::vector<int>{-1});
  EXPECT_EQ(engine_->IsPlaying(), 0);
  ASSERT_EQ(engine_->PlaySignal(wave, 0, 100), 1);
  ASSERT_TRUE(PumpUntil([&] { return engine_->stops.size() == 2; }));
  EXPECT_EQ(engine_->stops.back(), 0);
  EXPECT_EQ(CountLogLines("lost"), 0);
}

// ---- inside the framework ----

class FrameworkClients : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    folder_ = MakeTempFolder();
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return answer_;
    });
    CKalimoMFCDoc::SetFileDialog([this](bool, LibPatientInfo*, LibFilePath* chosen, const char*) {
      if (chosen) chosen->SetPath(dialogPath_.c_str());
      return torvi::IDOK;
    });
  }
  void TearDown() override {
    app_.reset();
    CKalimoMFCDoc::SetFileDialog(nullptr);
    torvi::SetUserMessagePresenter(previous_);
    StopServers();
  }
  void Start(std::vector<std::string> arguments, const std::string& serverMode = "play", bool waitForServer = true) {
    SetPeerMode(serverMode);
    app_ = std::make_unique<CKalimoMFCApp>("EngineTest");
    app_->SetArguments(std::move(arguments));
    ASSERT_TRUE(app_->InitInstance());
    if (waitForServer) {
      ASSERT_TRUE(WaitForLogLine("serving"));
    }
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  TestEngine* Engine() const { return dynamic_cast<TestEngine*>(KalimoEngine::Get()); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app_->GetDocTemplate()->GetFrame()); }
  std::vector<FOURCC> Types() const {
    std::vector<FOURCC> types;
    for (int i = 0; i < Engine()->GetSignalCount(); ++i) types.push_back(Engine()->GetSignalAt(i)->GetType());
    return types;
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
  std::vector<std::string> messages_;
  int answer_ = torvi::IDCANCEL;
  std::string dialogPath_;
};

TEST_F(FrameworkClients, ARecordingBecomesTheNewDocumentAfterTheSavePrompt) {
  Start({});
  Engine()->SetDocInt("MARK", 1);
  ASSERT_TRUE(Document()->IsModified());
  Document()->SetPathName("Record", FALSE);
  // A save that fails cancels the recording.
  answer_ = torvi::IDYES;
  dialogPath_ = Path("kept.kta");
  {
    torvi::io::Faults faults;
    faults.pathContains = "kept.";
    faults.failCreate = true;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_TRUE(Frame()->OnCmdMsg(5001));
  }
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);
  EXPECT_TRUE(Document()->IsModified());

  // Changes dropped: the recorder starts with the declared channels and delivers.
  SetPeerMode("deliver");
  answer_ = torvi::IDNO;
  const std::size_t prompts = messages_.size();
  EXPECT_TRUE(Frame()->OnCmdMsg(5001));
  EXPECT_EQ(messages_.size(), prompts + 1);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetSignalCount() == 3 && Engine()->IsRecorderActive() == 0; }));
  EXPECT_EQ(LogLine("start"), "start wave f0 int");
  EXPECT_EQ(Types(), (std::vector<FOURCC>{FourCC("f0  "), FourCC("int "), FourCC("wave")}));
  EXPECT_EQ(Engine()->GetSignal(FourCC("wave"))->GetSampleCount(), peer::kRecordSamples);
  EXPECT_EQ(Document()->GetPathName(), "Record");
  EXPECT_TRUE(Document()->IsModified());
  EXPECT_EQ(Frame()->GetPaneText(2), "Not saved");

  // Joystick button 1 takes the same road: the prompt, a new document, one recorder at a time.
  SetPeerMode("hold");
  EXPECT_EQ(Engine()->OnJoystickButton(1, 1), 1);
  EXPECT_EQ(messages_.size(), prompts + 2);
  EXPECT_EQ(Engine()->GetSignalCount(), 0);
  EXPECT_EQ(Engine()->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 2; }));
  // The recorder logs its start before its window can take messages: pressed again until it
  // answers, so a loaded machine does not lose the first request.
  auto lastPress = std::chrono::steady_clock::now();
  EXPECT_EQ(Engine()->OnJoystickButton(1, 1), 1);
  ASSERT_TRUE(PumpUntil([&] {
    if (CountLogLines("bringtotop") > 0) return true;
    if (std::chrono::steady_clock::now() - lastPress > std::chrono::seconds(2)) {
      lastPress = std::chrono::steady_clock::now();
      Engine()->OnJoystickButton(1, 1);
    }
    return false;
  }));
  Broadcast(peer::kGoMessage);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetSignalCount() == 3; }));
  EXPECT_EQ(CountLogLines("start"), 2);
}

TEST_F(FrameworkClients, AnAbortOrADeadRecorderLeavesTheProgramAbleToRecord) {
  Start({});
  SetPeerMode("abort");
  Engine()->OnRecord();
  EXPECT_EQ(Engine()->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0; }));
  EXPECT_EQ(Engine()->GetSignalCount(), 0);

  SetPeerMode("die");
  Engine()->OnRecord();
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 2; }));
  SetPeerMode("deliver");
  // Until the dead recorder is noticed the command only brings it to the top.
  ASSERT_TRUE(PumpUntil([&] {
    if (Engine()->IsRecorderActive()) Engine()->OnRecord();
    return CountLogLines("start") == 3;
  })) << "recorder active " << Engine()->IsRecorderActive() << ", error " << Engine()->GetErrorText()
       << "\nthe stand-in's log:\n" << PeerLogText();
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetSignalCount() == 3; }));

  // Files of an earlier recording stay out of a recording that did not ask for their channels.
  ASSERT_TRUE(fs::exists(TemporaryFolderSlash() + "record.f0"));
  ASSERT_EQ(Engine()->LaunchRecorder("wave", 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0; }));
  EXPECT_EQ(Types(), std::vector<FOURCC>{FourCC("wave")});
}

// The recorder dies mid-take: the idle pass notices, frees the program, and the user learns
// where the samples it had written are kept, out of the next recording's way.
TEST_F(FrameworkClients, ARecorderKilledMidTakeIsNoticedAndItsSamplesAreKept) {
  Start({});
  const std::string work = TemporaryFolderSlash() + "~uvorec0.raw";
  ASSERT_TRUE(torvi::io::WriteAllAtomic(work, std::string(64, 'o')));  // an earlier take's
  SetPeerMode("hold");
  Engine()->OnRecord();
  ASSERT_EQ(Engine()->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("pid") == 1; }));
  const std::string samples(2000, 'r');
  ASSERT_TRUE(torvi::io::WriteAllAtomic(work, samples));  // what the recorder wrote so far
  const int pid = std::atoi(LogLine("pid").c_str() + 4);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  messages_.clear();
  ASSERT_TRUE(PumpUntil([&] {
    app_->RunIdlePasses(2);
    return Engine()->IsRecorderActive() == 0;
  }));
  ASSERT_EQ(messages_.size(), 1u);
  const std::string& told = messages_[0];
  EXPECT_NE(told.find("ended unexpectedly"), std::string::npos) << told;
  const std::size_t at = told.find(TemporaryFolderSlash() + "unsaved-");
  ASSERT_NE(at, std::string::npos) << told;
  const std::string kept = told.substr(at, told.find('\n', at) - at);
  EXPECT_EQ(kept.substr(kept.size() - 12), "-uvorec0.raw");
  std::string contents;
  ASSERT_TRUE(torvi::io::ReadAll(kept, contents));
  EXPECT_EQ(contents, samples);
  // The program records again.
  SetPeerMode("deliver");
  Engine()->OnRecord();
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 2; }));
}

TEST_F(FrameworkClients, ARecordersEndCountsOnceAndOnlyFromItsOwnRecorder) {
  Start({});
  auto second = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  ASSERT_TRUE(second);
  SetPeerMode("hold");
  Engine()->OnRecord();
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("pid") == 1; }));
  const auto recorder = static_cast<DWORD>(std::atoi(LogLine("pid").c_str() + 4));
  ASSERT_GT(recorder, 0u);
  // The end of a recording as the filter meets it: every recorder broadcasts it with both
  // parameters 0; the process that posted it is what the bus vouches for.
  const auto reach = [&](const char* name, HWND window, DWORD sender) {
    MSG msg;
    msg.hwnd = window;
    msg.message = RegisterWindowMessage(name);
    msg.senderProcess = sender;
    return app_->PreTranslateMessage(&msg);
  };
  for (const char* name : {"UVOABORTACQ", "UVOEOA"}) {
    SCOPED_TRACE(name);
    // Another program's recorder ending its take or its live session.
    reach(name, Engine()->GetMainWindowHandle(), recorder + 1);
    reach(name, Engine()->GetMainWindowHandle(), static_cast<DWORD>(::getpid()));
    // The copy of its own recorder's broadcast that reaches another window of the program: a
    // broadcast reaches each top-level window, and the copies can be read apart.
    reach(name, second->Handle(), recorder);
    EXPECT_EQ(Engine()->IsRecorderActive(), 1);
    EXPECT_EQ(Engine()->GetSignalCount(), 0);
  }
  // Its own recorder's, on the main window, ends the session.
  reach("UVOABORTACQ", Engine()->GetMainWindowHandle(), recorder);
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);
  Broadcast("TORVIRECORDENDPOLL");
}

TEST_F(FrameworkClients, ARecordersEndStillQueuedWhenItHasGoneClosesItsOwnSession) {
  Start({});
  SetPeerMode("deliver");
  Engine()->OnRecord();
  // Nothing is read meanwhile: the recorder's end waits in the queue when the record command
  // finds its process gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (CountLogLines("delivered") == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  while (Engine()->IsRecorderActive() && CountLogLines("start") == 1 && std::chrono::steady_clock::now() < deadline) {
    Engine()->OnRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);
  EXPECT_EQ(Engine()->GetSignalCount(), 3) << "the recording opened";
  EXPECT_EQ(CountLogLines("start"), 1) << "no second recorder took the first one's end";
}

TEST_F(FrameworkClients, TheJoystickIsLentToTheRecorderAndTakenBackWithTheRecording) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  Start({});
  answer_ = torvi::IDNO;
  ASSERT_EQ(Engine()->IsJoystickCaptured(), 1);
  EXPECT_TRUE(torvi::audio::IsJoystickCaptured());

  // Button 1 on the device records: the program lets go, the recorder takes the joystick.
  SetPeerMode("hold");
  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(1, true) + JoystickFifo::Record(1, false)));
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 1; }));
  EXPECT_EQ(LogLine("joystick"), "joystick 1");
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  // The recording opened: the program has it again, and its buttons work.
  Broadcast(peer::kGoMessage);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetSignalCount() == 3 && Engine()->IsRecorderActive() == 0; }));
  EXPECT_TRUE(torvi::audio::IsJoystickCaptured());
  SetPeerMode("abort");
  ASSERT_TRUE(PumpUntil([&] { return fifo.Press(1); }));
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 2; }));
  EXPECT_EQ(CountLogLines("joystick 1"), 2);
  // A recorder that closed without delivering leaves the joystick released.
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0; }));
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  EXPECT_TRUE(PumpUntil([&] { return !fifo.Release(1); })) << "nobody reads the device once the recorder is gone";

  // A recording that cannot be opened leaves it released too; the next good one takes it back.
  for (const auto& entry : fs::directory_iterator(TemporaryFolderSlash())) {
    if (entry.path().filename().string().rfind("record.", 0) == 0) fs::remove(entry.path());
  }
  SetPeerMode("deliver");
  ASSERT_EQ(Engine()->LaunchRecorder("nothing", 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0; }));
  EXPECT_EQ(Engine()->GetErrorCode(), 6);
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  Engine()->OnRecord();
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0 && torvi::audio::IsJoystickCaptured(); }));
  EXPECT_EQ(Engine()->GetSignalCount(), 3);
  app_.reset();
}

TEST_F(FrameworkClients, APlayCommandRightAfterStartUpWaitsForTheServerThatIsStarting) {
  auto wave = MakeRampSignal(FourCC("wave"), 22050, 44100);
  ASSERT_EQ(wave->WriteWSIGFile(Path("take.wa1").c_str()), 0);
  // The server the program started holds its mutex a second before it has a window: a request
  // broadcast meanwhile would reach nobody, and a second server would find the place taken.
  Start({Path("take.wa1")}, "late", false);
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(WaitForLogLine("request"));
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsPlaying() == 0; }));
  EXPECT_EQ(CountLogLines("stopped"), 1);
  EXPECT_EQ(CountLogLines("serving"), 1);
  EXPECT_EQ(CountLogLines("lost"), 0) << "no second server was started";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(FrameworkClients, ThePlaybackCommandPlaysTheSelectionOfASpeechGraphElseTheVisibleWindow) {
  auto wave = MakeRampSignal(FourCC("wave"), 22050, 44100);
  ASSERT_EQ(wave->WriteWSIGFile(Path("take.wa1").c_str()), 0);
  ASSERT_TRUE(WriteSignalFile(FourCC("f0  "), Path("take.f0")));
  ASSERT_TRUE(torvi::io::WriteAllAtomic(Path("take.kta"), "TORVI Experiment File\n"));
  Start({Path("take.kta")}, "hold");  // the server plays until it is told to stop
  ASSERT_EQ(Types(), (std::vector<FOURCC>{FourCC("f0  "), FourCC("wave")}));
  DisplayManager* dm = app_->GetView()->GetDisplayManager();
  auto* f0Graph = dynamic_cast<Graph2D*>(dm->GetGraph(0, 0, 0));
  auto* waveGraph = dynamic_cast<Graph2D*>(dm->GetGraph(0, 1, 0));
  ASSERT_TRUE(f0Graph && waveGraph);
  Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();

  registry->selectionOwner = waveGraph;
  registry->selectionStart = 1500;  // dragged from right to left
  registry->selectionEnd = 500;
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(WaitForLogLine("request"));
  EXPECT_EQ(LogLine("request"), "request " + std::to_string(Engine()->GetMainWindowHandle()) + " 22050 22050 " +
                                    std::to_string(RampSample(11025)));
  // The command again while playing: the abort, and nothing else until the server stops.
  EXPECT_EQ(Engine()->IsPlaying(), 1);
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(WaitForLogLine("aborted"));
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsPlaying() == 0; }));
  EXPECT_EQ(CountLogLines("request"), 1);

  // A selection on the F0 graph does not choose: the speech signal over the visible window.
  registry->selectionOwner = f0Graph;
  SharedTimeWindow::Set(1000, 2000);
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("request") == 2; }));
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsPlaying() == 0; }));
  EXPECT_TRUE(PumpUntil([] { return CountLogLines("aborted") == 2; }));
  std::vector<std::string> requests;
  for (const auto& line : PeerLog()) {
    if (line.rfind("request", 0) == 0) requests.push_back(line);
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], "request " + std::to_string(Engine()->GetMainWindowHandle()) + " 22050 22050 " +
                             std::to_string(RampSample(22050)));
  registry->selectionOwner = nullptr;
}

}  // namespace
