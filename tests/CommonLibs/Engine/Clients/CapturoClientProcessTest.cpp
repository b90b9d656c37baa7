// The board recorder as a real process on the simulated board in real time, fed with the
// workstation's inputs (the voice held at one F0, so that any stretch of it has the known
// truth): the stand-in recorder's cases again (a recording opened as the new document, the
// single values, the blocks, the end of a real-time session) and every end of a session with its
// message. Started and stopped through the joystick FIFO. Skipped where the program is not built.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "FileIo.h"
#include "Joystick.h"
#include "LibRegistry.h"
#include "RecorderClient.h"
#include "RecorderProcessSupport.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WorkstationInputs.h"

namespace {

using namespace torvi::test;
using torvi::sys::RegisterWindowMessage;
namespace fs = std::filesystem;

class CapturoClientProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinFolder().empty() || !torvi::io::Exists(CapturoPath())) GTEST_SKIP() << "Capturo is not built here";
    EnsureApplication();
    InstallPeers();
    ASSERT_NO_FATAL_FAILURE(UseCapturo(&truthF0_));
    RemoveRecordedFiles();
  }
  void TearDown() override {
    // The program of a test may leave the joystick captured: the next recorder needs it.
    torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
    StopUsingCapturo();
    StopServers();
  }
  // Ends the session as the analysis program does, told again until the recorder is gone (a
  // recorder still starting has no window to hear it yet).
  static bool EndSession(RecorderRun& capturo) {
    return PumpUntil([&] {
      BroadcastMessage("TORVIRECORDENDPOLL");
      return !capturo.Running();
    });
  }

  double truthF0_ = 0;
  ProgramWindow program_;
  UINT eoa_ = RegisterWindowMessage("UVOEOA");
  UINT abort_ = RegisterWindowMessage("UVOABORTACQ");
  UINT poll_ = RegisterWindowMessage("TORVIRECORDPOLL");
};

TEST_F(CapturoClientProcess, ARecordingBecomesTheNewDocument) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  auto previous = torvi::SetUserMessagePresenter([](const torvi::UserMessage&) { return torvi::IDNO; });
  SetPeerMode("play");
  std::unique_ptr<CKalimoMFCApp> app;
  ASSERT_NO_FATAL_FAILURE(RecordWithTheJoystick(fifo, 37500, app));
  ASSERT_NO_FATAL_FAILURE(ExpectRecordedVoice(5000.0f, 0.1f, 0.9f, truthF0_));
  // The program has its joystick again; the recorder is gone.
  EXPECT_TRUE(PumpUntil([] { return torvi::audio::IsJoystickCaptured(); }));
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); }));
  app.reset();
  torvi::SetUserMessagePresenter(previous);
}

TEST_F(CapturoClientProcess, ValuesComePerBufferAsSpeechIntensityAndF0AndAnEndWithNothingRecordedIsAnAbort) {
  RecorderRun capturo(CapturoPath(), {"wave", "f0", "int", "/rtv", std::to_string(program_.Handle())});
  // Some buffer's F0, measured by the analysis thread, reads the voice.
  ASSERT_TRUE(WaitForAVoicedValue(program_, poll_, truthF0_, 0.02)) << program_.With(poll_).size() << " values";
  const std::vector<MSG> values = program_.With(poll_);
  // Each buffer gives the three in the table's order; buffers do not interleave.
  std::size_t first = 0;
  while (first < values.size() && static_cast<FOURCC>(values[first].lParam) != FourCC("wave")) ++first;
  ASSERT_LT(first + 9, values.size());
  for (std::size_t i = first; i + 3 <= values.size(); i += 3) {
    ASSERT_EQ(static_cast<FOURCC>(values[i].lParam), FourCC("wave")) << i;
    ASSERT_EQ(static_cast<FOURCC>(values[i + 1].lParam), FourCC("int ")) << i;
    ASSERT_EQ(static_cast<FOURCC>(values[i + 2].lParam), FourCC("f0  ")) << i;
  }
  ASSERT_TRUE(EndSession(capturo));
  EXPECT_EQ(capturo.Status(), 0);
  ASSERT_TRUE(capturo.DeliverAllItSent());
  EXPECT_EQ(program_.With(abort_).size(), 1u);
  EXPECT_TRUE(program_.With(eoa_).empty());
}

TEST_F(CapturoClientProcess, BlocksFillTheSpeechSlotWithABuffersSamplesAndTheEndOfTheSessionEndsIt) {
  SetPeerMode("");
  auto engine = std::make_unique<BlockEngine>();
  torvi::sys::MessageBus::SetMessageFilter([&](MSG& msg) { return engine && engine->PreTranslateMessage(&msg) ? TRUE : FALSE; });
  ASSERT_EQ(engine->LaunchRecorder("wave f0 int", 2), 1);
  ASSERT_TRUE(PumpUntil([&] { return engine->slot1.size() >= 5; }));
  for (const std::vector<short>& block : engine->slot1) {
    ASSERT_EQ(block.size(), 2048u);
  }
  // The voice fills most of the input's loop: some block carries it.
  short widest = 0;
  for (const std::vector<short>& block : engine->slot1) {
    const auto [low, high] = std::minmax_element(block.begin(), block.end());
    widest = std::max<short>(widest, static_cast<short>(std::min(32767, *high - *low)));
  }
  EXPECT_GT(widest, 1000);
  EXPECT_TRUE(RecorderClient::BoardRecorderRuns());
  EXPECT_EQ(engine->EndRecorderSession(), 1);
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); }));
  engine.reset();
  torvi::sys::MessageBus::SetMessageFilter(nullptr);
}

TEST_F(CapturoClientProcess, AStoppedRecordingIsDeliveredOnceAndTheProgramEnds) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  RecorderRun capturo(CapturoPath(), {"wave", "f0", "int"});
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  // Half a second of speech at 25000 Hz, however long the machine takes to record it.
  ASSERT_TRUE(WaitUntilRecorded(12500)) << capturo.Errors();
  // Stop twice: the first saves and ends the session, the second reaches no recording.
  const std::string stop = JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false);
  ASSERT_TRUE(fifo.Write(stop + stop));
  ASSERT_TRUE(capturo.WaitForExit());
  EXPECT_FALSE(capturo.Crashed());
  EXPECT_EQ(capturo.Status(), 0);
  ASSERT_TRUE(capturo.DeliverAllItSent());
  EXPECT_EQ(program_.With(eoa_).size(), 1u);
  EXPECT_TRUE(program_.With(abort_).empty());
  for (const char* name : {"record.wa1", "record.f0", "record.int"}) {
    EXPECT_TRUE(fs::exists(TemporaryFolderSlash() + name)) << name;
  }
}

TEST_F(CapturoClientProcess, EveryOtherEndTellsThatNoRecordingComes) {
  const struct {
    const char* name;
    bool record;
    bool inputHeld;
  } cases[] = {
      {"closed without a recording", false, false},
      {"closed during a recording", true, false},
      {"closed while another program holds the input", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t aborts = program_.With(abort_).size();
    QProcess holder;
    if (c.inputHeld) {
      holder.start(QString::fromStdString(BinFolder() + "/torvi_daq_holder"), {"0", "0"});
      ASSERT_TRUE(holder.waitForStarted(kPatienceMs) && holder.waitForReadyRead(kPatienceMs));
      ASSERT_EQ(holder.readLine().trimmed().toStdString(), "status 0");
    }
    JoystickFifo fifo;
    // Ended by its client: a session of this window's, since an ordinary recording is ended by
    // its user alone.
    RecorderRun capturo(CapturoPath(), {"wave", "f0", "/rtv", std::to_string(program_.Handle())});
    if (c.record) {
      ASSERT_TRUE(PressWhenHeld(fifo, 1));
      ASSERT_TRUE(WaitUntilRecorded(1)) << capturo.Errors();
    }
    ASSERT_TRUE(EndSession(capturo));
    EXPECT_FALSE(capturo.Crashed());
    EXPECT_EQ(capturo.Status(), 0);
    ASSERT_TRUE(capturo.DeliverAllItSent());
    EXPECT_EQ(program_.With(abort_).size(), aborts + 1);
    if (c.inputHeld) {
      holder.closeWriteChannel();
      EXPECT_TRUE(holder.waitForFinished(kPatienceMs));
    }
  }
  EXPECT_TRUE(program_.With(eoa_).empty());
}

}  // namespace
