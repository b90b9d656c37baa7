// Programs side by side on the recording road, with real processes on both recorder pairs (the
// sound-card recorder on ALSA's file plugin, the board recorder on the simulated board): the
// test's program records or goes live while other programs record, end their sessions or are
// ended. Each take stays one recorder's and each program hears only its own recorder. Every wait
// is on an event (samples written, a message, a process or a lock gone). Skipped where the
// programs are not built.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "DataSignal.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
#include "FileMapping.h"
#include "IpcTestSupport.h"
#include "Joystick.h"
#include "JoystickFifo.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RecorderClient.h"
#include "RecorderProcessSupport.h"
#include "RegisteredMessages.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;
namespace fs = std::filesystem;

// A program started by the test with the joystick out of its reach: the device is the recorder's
// of the test's program, and a second reader of the FIFO would take its presses.
class WithoutJoystick {
 public:
  WithoutJoystick() {
    if (const char* device = std::getenv("TORVI_JOYSTICK")) saved_ = device;
    ::unsetenv("TORVI_JOYSTICK");
  }
  ~WithoutJoystick() {
    if (!saved_.empty()) ::setenv("TORVI_JOYSTICK", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

std::vector<short> ReadSamples(const std::string& path) {
  std::string bytes;
  if (!torvi::io::ReadAll(path, bytes)) return {};
  std::vector<short> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

class RecordersSideBySide : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (BinFolder().empty() || !torvi::io::Exists(TapiroPath()) || !torvi::io::Exists(CapturoPath())) {
      GTEST_SKIP() << "the recorders are not built here";
    }
    EnsureApplication();
    InstallPeers();
    // Another program's live session is a sound-card recorder's on both pairs: the board
    // recorder runs once at a time.
    double voiceF0 = 0;
    ASSERT_NO_FATAL_FAILURE(UseTapiro(&voiceF0));
    if (!SoundCard()) {
      ASSERT_NO_FATAL_FAILURE(UseCapturo(&voiceF0));
    }
    RemoveRecordedFiles();
    InstallFilter();
  }
  // The program's filter, with a marker: once the marker posted after another program's message
  // is read, that message has been read too (one window's messages arrive in order).
  void InstallFilter() {
    MessageBus::SetMessageFilter([this](MSG& msg) {
      if (msg.message == marker_) {
        ++markers_;
        return TRUE;
      }
      return filter_ && filter_(msg) ? TRUE : FALSE;
    });
  }
  void TearDown() override {
    app_.reset();
    filter_ = nullptr;
    MessageBus::SetMessageFilter(nullptr);
    EndLeftoverRecorders();
    // The program of a test may leave the joystick captured: the next recorder needs it.
    torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
    StopUsingCapturo();
    StopUsingTapiro();
    StopServers();
  }

  bool SoundCard() const { return std::string(GetParam()) == "Tapiro"; }
  std::string Recorder() const { return GetParam(); }
  int SpeechRate() const { return SoundCard() ? 22050 : 25000; }
  // Whether a recorder that the program of process `client` started still runs.
  static bool RecorderOfRuns(long long client) { return !RecordersStartedBy(client).empty(); }

  // The test's program recording through the pair's recorder, half a second of speech written.
  void StartTake(const JoystickFifo& fifo) {
    ASSERT_NO_FATAL_FAILURE(StartRecordingWithTheJoystick(fifo, SpeechRate() / 2, app_));
    // The application put its own filter in place: the marker goes in front of it.
    filter_ = [this](MSG& msg) { return app_ && app_->PreTranslateMessage(&msg); };
    InstallFilter();
  }
  // Everything that reached the program's main window so far has been handled.
  bool Settle() {
    const int before = markers_;
    MessageBus::PostMessage(KalimoEngine::Get()->GetMainWindowHandle(), marker_, 0, 0);
    return PumpUntil([&] { return markers_ > before; });
  }
  // The take shown is the one the program's own recorder wrote, whole: the document's speech is
  // every sample of the recorder's work file.
  void ExpectOwnTakeShown() {
    KalimoEngine* engine = KalimoEngine::Get();
    ASSERT_NE(engine, nullptr);
    DataSignal* wave = engine->GetSignal(FourCC("wave"));
    ASSERT_NE(wave, nullptr);
    const std::vector<short> written = ReadSamples(FirstWorkFile());
    ASSERT_GE(written.size(), static_cast<std::size_t>(SpeechRate() / 2));
    ASSERT_EQ(wave->GetSampleCount(), written.size());
    const short* shown = wave->GetData();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), shown)) << "the document's speech is the take's";
  }

  std::unique_ptr<CKalimoMFCApp> app_;
  // The test's program's own filter (its application's, or its engine's alone).
  std::function<BOOL(MSG&)> filter_;
  ProgramWindow program_;
  const UINT marker_ = RegisterWindowMessage("TVTESTSETTLED");
  int markers_ = 0;
  const UINT eoa_ = RegisterWindowMessage("UVOEOA");
  const UINT abort_ = RegisterWindowMessage("UVOABORTACQ");
};

TEST_P(RecordersSideBySide, ASecondOrdinaryRecordingIsRefusedNamingTheOneThatRecords) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  ASSERT_NO_FATAL_FAILURE(StartTake(fifo));
  // Another program's Record while this one records.
  std::unique_ptr<RecorderRun> other;
  {
    WithoutJoystick away;
    other = std::make_unique<RecorderRun>(BinFolder() + "/EngineTestProgram", std::vector<std::string>{"--record"});
  }
  const std::string title = KalimoEngine::GetProgramTitle();
  const std::string refusal = SoundCard() ? "No recording can start now: " + title + " is recording with Tapiro"
                                          : "The board recorder is in use: " + title + " is recording with Capturo";
  ASSERT_TRUE(PumpUntil([&] { return other->Errors().find(refusal) != std::string::npos; })) << other->Errors();
  // The first recording goes on, and is shown whole by its own program.
  ASSERT_TRUE(WaitUntilRecorded(SpeechRate()));
  ASSERT_NO_FATAL_FAILURE(StopRecordingWithTheJoystick(fifo, *app_));
  ASSERT_NO_FATAL_FAILURE(ExpectOwnTakeShown());
  EXPECT_TRUE(other->Running()) << other->Errors();
}

TEST_P(RecordersSideBySide, AnotherRecordersEndAndAbortLeaveTheProgramItsSessionAndItsOwnTake) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  ASSERT_NO_FATAL_FAILURE(StartTake(fifo));
  TestEngine* engine = dynamic_cast<TestEngine*>(KalimoEngine::Get());
  ASSERT_NE(engine, nullptr);
  // A recorder of another program delivering its take (its files written over the exchange
  // names meanwhile), then one closing without a take.
  for (const char* mode : {"deliver", "abort"}) {
    SCOPED_TRACE(mode);
    SetPeerMode(mode);
    {
      WithoutJoystick away;
      // It posts its end before it ends.
      RecorderRun foreign(PeerPath("torvi_peer_recorder"), {"wave", "f0", "int"});
      ASSERT_TRUE(foreign.WaitForExit());
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(engine->IsRecorderActive(), 1);
    EXPECT_EQ(engine->GetSignalCount(), 0) << "another program's take is not this one's";
  }
  ASSERT_TRUE(WaitUntilRecorded(SpeechRate()));
  ASSERT_NO_FATAL_FAILURE(StopRecordingWithTheJoystick(fifo, *app_));
  ASSERT_NO_FATAL_FAILURE(ExpectOwnTakeShown());
}

TEST_P(RecordersSideBySide, ASecondLiveSessionEndingLeavesTheFeedMovingAndTheStopEndsItsRecorder) {
  SetPeerMode("");
  auto engine = std::make_unique<BlockEngine>();
  filter_ = [&](MSG& msg) { return engine && engine->PreTranslateMessage(&msg); };
  ASSERT_EQ(engine->LaunchRecorder("wave", 2), 1);
  ASSERT_TRUE(PumpUntil([&] { return engine->slot1.size() >= 3; }));
  // Another program live beside it, ended by that program (its recorder then tells everyone that
  // no take comes, as a recorder closing without one does).
  Helper other({"listen", "echo", "TVTESTENDSESSION", "TORVIRECORDENDPOLL"});
  const std::string otherWindow = other.WaitForLine("handle ");
  ASSERT_FALSE(otherWindow.empty());
  RecorderRun ended(TapiroPath(), {"wave", "/rtv", otherWindow});
  ASSERT_TRUE(PumpUntil([&] { return other.LinesWith("msg ").size() >= 3; })) << "the other session is fed";
  MessageBus::PostMessage(static_cast<HWND>(std::stoul(otherWindow)), RegisterWindowMessage("TVTESTENDSESSION"), 0, 0);
  // Its abort goes out before it ends.
  ASSERT_TRUE(ended.WaitForExit());
  ASSERT_TRUE(Settle());
  const std::size_t fed = engine->slot1.size();
  ASSERT_TRUE(PumpUntil([&] { return engine->slot1.size() >= fed + 5; })) << "the remaining feed keeps moving";
  EXPECT_EQ(engine->IsRecorderActive(), 1);
  // Its Stop ends its recorder, whatever the session's state had become.
  ASSERT_TRUE(RecorderOfRuns(::getpid()));
  engine->SetRecorderActive(0);
  engine->StopRealtimeRecorder();
  EXPECT_TRUE(PumpUntil([&] { return !RecorderOfRuns(::getpid()); }));
  filter_ = nullptr;
  engine.reset();
}

// A recorder whose input gives nothing: the board's analog input held by another program. (A
// sound input always delivers, silence at least: the sound-card recorder's Stop before its first
// buffer is met in its own tests, on the in-memory device.)
using RecordersWithoutInput = RecordersSideBySide;

TEST_P(RecordersWithoutInput, AStopBeforeAnySampleSaysNothingWasRecordedAndDeliversNothing) {
  QProcess holder;
  holder.start(QString::fromStdString(BinFolder() + "/torvi_daq_holder"), {"0", "0"});
  ASSERT_TRUE(holder.waitForStarted(kPatienceMs) && holder.waitForReadyRead(kPatienceMs));
  ASSERT_EQ(holder.readLine().trimmed().toStdString(), "status 0");
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  RecorderRun recorder(CapturoPath(), {"wave", "f0", "int"});
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false)));
  ASSERT_TRUE(recorder.WaitForExit());
  EXPECT_EQ(recorder.Status(), 0);
  EXPECT_NE(recorder.Errors().find("Nothing was recorded"), std::string::npos) << recorder.Errors();
  ASSERT_TRUE(PumpUntil([&] { return !program_.With(abort_).empty(); }));
  EXPECT_TRUE(program_.With(eoa_).empty()) << "no take is announced";
  for (const char* name : {"record.wa1", "record.f0", "record.int"}) {
    EXPECT_FALSE(fs::exists(TemporaryFolderSlash() + name)) << name;
  }
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(kPatienceMs));
}

TEST_P(RecordersSideBySide, AProgramEndedByTheDesktopSessionLeavesNoRecorder) {
  const std::string bandolo = BinFolder() + "/Bandolo";
  if (!torvi::io::Exists(bandolo)) GTEST_SKIP() << "Bandolo is not built here";
  SetPeerMode("");
  // The digital tape keeps its recorder live from its start; the session ends its programs with
  // SIGTERM, a lost terminal with SIGHUP.
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ProgramProcess program(bandolo);
    const long long client = program.Pid();
    ASSERT_TRUE(PumpUntil([&] { return RecorderOfRuns(client); }));
    program.Signal(signal);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_TRUE(PumpUntil([&] { return !RecorderOfRuns(client); })) << "the live recorder ended with its program";
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, RecordersSideBySide, ::testing::Values("Tapiro", "Capturo"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Board, RecordersWithoutInput, ::testing::Values("Capturo"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
