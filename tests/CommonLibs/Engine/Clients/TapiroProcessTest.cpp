// The sound-card recorder as a real process on ALSA's file plugin, fed with tapiro-sample's
// input: the stand-in recorder's cases again (a recording opened as the new document, the single
// values, the blocks, the end of a real-time session) and every end of a session with its
// message and exit status. Started and stopped through the joystick FIFO. Skipped where the
// program is not built.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "DataSignal.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "Joystick.h"
#include "JoystickFifo.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "RecordMap.h"
#include "RecorderProcessSupport.h"
#include "RegisteredMessages.h"
#include "Registry.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;
namespace fs = std::filesystem;

std::string SampleFolder() { return TapiroSampleFolder(); }

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::string bytes;
  if (!torvi::io::ReadAll(path, bytes)) return {};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

class TapiroProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!torvi::io::Exists(TapiroPath())) GTEST_SKIP() << "Tapiro is not built here";
    EnsureApplication();
    InstallPeers();
    ASSERT_NO_FATAL_FAILURE(UseTapiro(&sampleF0_));
    RemoveRecordedFiles();
  }
  void TearDown() override {
    // The program of a test may leave the joystick captured: the next recorder needs it.
    torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
    StopUsingTapiro();
    StopServers();
  }
  static void Input(const char* device) { ::setenv("TORVI_AUDIO_INPUT", device, 1); }

  double sampleF0_ = 0;
  ProgramWindow program_;
  UINT eoa_ = RegisterWindowMessage("UVOEOA");
  UINT abort_ = RegisterWindowMessage("UVOABORTACQ");
  UINT poll_ = RegisterWindowMessage("TORVIRECORDPOLL");
};

TEST_F(TapiroProcess, ARecordingBecomesTheNewDocument) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  std::vector<std::string> messages;
  auto previous = torvi::SetUserMessagePresenter([&](const torvi::UserMessage& m) {
    messages.push_back(m.text);
    return torvi::IDNO;
  });
  SetPeerMode("play");
  std::unique_ptr<CKalimoMFCApp> app;
  ASSERT_NO_FATAL_FAILURE(RecordWithTheJoystick(fifo, 33075, app));
  ASSERT_NO_FATAL_FAILURE(ExpectRecordedVoice(4000.0f, 0.2f, 0.8f, sampleF0_));
  // The program has its joystick again.
  EXPECT_TRUE(PumpUntil([] { return torvi::audio::IsJoystickCaptured(); }));
  app.reset();
  torvi::SetUserMessagePresenter(previous);
}

TEST_F(TapiroProcess, ValuesComeAsF0LevelAndPeakAndTheSessionEndsWithTheProgram) {
  RecorderRun tapiro(TapiroPath(), {"wave", "f0", "int", "/rtv", std::to_string(program_.Handle())});
  ASSERT_TRUE(WaitForAVoicedValue(program_, poll_, sampleF0_, 0.05)) << program_.With(poll_).size() << " values";
  const std::vector<MSG> values = program_.With(poll_);
  // Each idle pass posts the three in order; passes do not interleave.
  std::size_t first = 0;
  while (first < values.size() && static_cast<FOURCC>(values[first].lParam) != FourCC("f0  ")) ++first;
  ASSERT_LT(first + 9, values.size());
  for (std::size_t i = first; i + 3 <= values.size(); i += 3) {
    ASSERT_EQ(static_cast<FOURCC>(values[i].lParam), FourCC("f0  ")) << i;
    ASSERT_EQ(static_cast<FOURCC>(values[i + 1].lParam), FourCC("int ")) << i;
    ASSERT_EQ(static_cast<FOURCC>(values[i + 2].lParam), FourCC("wave")) << i;
  }
  BroadcastMessage("TORVIRECORDENDPOLL");
  ASSERT_TRUE(tapiro.WaitForExit());
  EXPECT_EQ(tapiro.Status(), 0);
  EXPECT_EQ(tapiro.Errors(), "");
}

TEST_F(TapiroProcess, BlocksFillTheSpeechSlotsWithTheInputsFrames) {
  Input("tapiro_sample");
  SetPeerMode("");
  auto engine = std::make_unique<BlockEngine>();
  MessageBus::SetMessageFilter([&](MSG& msg) { return engine && engine->PreTranslateMessage(&msg) ? TRUE : FALSE; });
  ASSERT_EQ(engine->LaunchRecorder("wave glo", 2), 1);
  ASSERT_TRUE(PumpUntil([&] { return engine->slot1.size() >= 5; }));
  const std::vector<std::int16_t> input = ReadRaw(SampleFolder() + "/tapiro-input.raw");
  ASSERT_EQ(engine->slot1.size(), engine->slot5.size());
  // The first blocks come before the offset is taken: the input's frames as they are.
  const std::vector<short>& speech = engine->slot1.front();
  const std::vector<short>& egg = engine->slot5.front();
  ASSERT_EQ(speech.size(), egg.size());
  ASSERT_EQ(speech.size() % 1500, 0u);
  bool found = false;
  for (std::size_t at = 0; at + speech.size() <= input.size() / 2 && !found; at += 1500) {
    bool same = true;
    for (std::size_t i = 0; i < speech.size() && same; ++i) same = speech[i] == input[2 * (at + i)] && egg[i] == input[2 * (at + i) + 1];
    found = same;
  }
  EXPECT_TRUE(found) << "the first block is a run of the input's frames";
  EXPECT_EQ(engine->EndRecorderSession(), 1);
  EXPECT_TRUE(PumpUntil([] { return RecordersStartedBy(::getpid()).empty(); }));
  engine.reset();
  MessageBus::SetMessageFilter(nullptr);
}

TEST_F(TapiroProcess, AStoppedRecordingIsDeliveredOnceAndTheProgramEnds) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  RecorderRun tapiro(TapiroPath(), {"wave", "f0", "int"});
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  // Half a second of speech at 22050 Hz, however long the machine takes to record it.
  ASSERT_TRUE(WaitUntilRecorded(11025)) << tapiro.Errors();
  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false)))
      << tapiro.WaitForExit() << " " << tapiro.Status() << " " << tapiro.Errors();
  ASSERT_TRUE(tapiro.WaitForExit());
  EXPECT_EQ(tapiro.Status(), 0);
  EXPECT_EQ(tapiro.Errors(), "");
  ASSERT_TRUE(tapiro.DeliverAllItSent());
  EXPECT_EQ(program_.With(eoa_).size(), 1u);
  EXPECT_EQ(program_.With(abort_).size(), 0u);
  for (const char* name : {"record.wa1", "record.f0", "record.int"}) {
    EXPECT_TRUE(fs::exists(TemporaryFolderSlash() + name)) << name;
  }
}

// Three recorders at once: an ordinary take, a live session of another program (a process of its
// own, which ends it), and a live session of this window's. Only the session's own client ends a
// recorder: the take is delivered whole and the other live session keeps its feed.
TEST_F(TapiroProcess, OneProgramEndingItsLiveSessionEndsOnlyItsOwnRecorder) {
  // The other program: its window answers a nudge by ending its session, as its Stop does.
  Helper other({"listen", "echo", "TVTESTENDSESSION", "TORVIRECORDENDPOLL"});
  const std::string otherWindow = other.WaitForLine("handle ");
  ASSERT_FALSE(otherWindow.empty());
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  RecorderRun take(TapiroPath(), {"wave", "f0"});
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  RecorderRun ended(TapiroPath(), {"wave", "/rtv", otherWindow});
  RecorderRun kept(TapiroPath(), {"wave", "f0", "int", "/rtv", std::to_string(program_.Handle())});
  ASSERT_TRUE(PumpUntil([&] { return other.LinesWith("msg ").size() >= 10 && program_.With(poll_).size() >= 30; }));

  MessageBus::PostMessage(static_cast<HWND>(std::stoul(otherWindow)), RegisterWindowMessage("TVTESTENDSESSION"), 0, 0);
  ASSERT_TRUE(ended.WaitForExit());
  EXPECT_EQ(ended.Status(), 0);
  const std::size_t fed = program_.With(poll_).size();
  ASSERT_TRUE(PumpUntil([&] { return program_.With(poll_).size() >= fed + 30; })) << "the other session is fed on";
  EXPECT_TRUE(take.Running());
  EXPECT_TRUE(kept.Running());

  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false)));
  ASSERT_TRUE(take.WaitForExit());
  EXPECT_EQ(take.Status(), 0);
  ASSERT_TRUE(program_.WaitFor(eoa_));
  DataSignal wave;
  ASSERT_EQ(wave.ReadWSIGFile((TemporaryFolderSlash() + "record.wa1").c_str()), 0);
  EXPECT_GT(wave.GetDuration(), 500.0f);
  EXPECT_TRUE(kept.Running());

  BroadcastMessage("TORVIRECORDENDPOLL");
  ASSERT_TRUE(kept.WaitForExit());
  EXPECT_EQ(kept.Status(), 0);
  ASSERT_TRUE(kept.DeliverAllItSent());
  EXPECT_EQ(program_.With(eoa_).size(), 1u);
}

// A program that quits ends its live session on the way out: by the time its recorder reads the
// end, the program's window is gone. The recorder ends all the same, since it feeds nobody.
TEST_F(TapiroProcess, ALiveSessionWhoseClientQuitWithItsEndEnds) {
  Helper client({"listen"});
  const std::string window = client.WaitForLine("handle ");
  ASSERT_FALSE(window.empty());
  JoystickFifo fifo;
  RecorderRun live(TapiroPath(), {"wave", "/rtv", window});
  ASSERT_TRUE(PumpUntil([&] { return client.LinesWith("msg ").size() >= 3; })) << "the session is fed";
  client.Kill();
  ASSERT_TRUE(client.WaitForExit());
  BroadcastMessage("TORVIRECORDENDPOLL");
  ASSERT_TRUE(live.WaitForExit());
  EXPECT_EQ(live.Status(), 0);
}

TEST_F(TapiroProcess, EveryOtherEndTellsThatNoRecordingComes) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* input;
    bool record;
    int status;
  } cases[] = {
      {"closed without a recording", {"wave", "f0"}, "tapiro_sample_speech", false, 0},
      {"closed during a recording", {"wave", "f0"}, "tapiro_sample_speech", true, 0},
      {"an input that does not exist", {"wave", "f0"}, "no_such_input", false, 254},
      {"nothing it can record", {"oaf"}, "tapiro_sample_speech", false, 254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Input(c.input);
    const std::size_t aborts = program_.With(abort_).size();
    JoystickFifo fifo;
    // Ended by its client: a session of this window's, since an ordinary recording is ended by
    // its user alone.
    std::vector<std::string> arguments = c.arguments;
    if (c.status == 0) arguments.insert(arguments.end(), {"/rtv", std::to_string(program_.Handle())});
    RecorderRun tapiro(TapiroPath(), arguments);
    if (c.status == 0) {
      // Up and running once it holds the joystick.
      ASSERT_TRUE(PressWhenHeld(fifo, c.record ? 1 : 3));
      if (c.record) {
        ASSERT_TRUE(WaitUntilRecorded(1)) << tapiro.Errors();
      }
      BroadcastMessage("TORVIRECORDENDPOLL");
    }
    ASSERT_TRUE(tapiro.WaitForExit());
    EXPECT_EQ(tapiro.Status(), c.status);
    const std::string errors = tapiro.Errors();
    EXPECT_EQ(errors.find("Cannot open multimedia system") != std::string::npos, c.status != 0) << errors;
    // A misnamed device is the user's to mend: the message names it.
    if (std::string(c.input) == "no_such_input") {
      EXPECT_NE(errors.find("Tapiro: Cannot open multimedia system:\nthe sound input \"no_such_input\" cannot be opened ("),
                std::string::npos)
          << errors;
    }
    ASSERT_TRUE(tapiro.DeliverAllItSent());
    EXPECT_EQ(program_.With(abort_).size(), aborts + 1);
  }
  EXPECT_EQ(program_.With(eoa_).size(), 0u);
}

}  // namespace
