// The vital capacity engine switches the recorder it started to the larger oral airflow range once
// more than three seconds have passed (virtual clock), once per recording, and leaves a board
// recorder that another session runs as it is. The recorder is the stand-in program, started as
// the suite's recorder; it logs each setting it receives ("setting 1 oaf").
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ClientsTestSupport.h"
#include "Clock.h"
#include "IpcTestSupport.h"
#include "KalimoEnginePulmeta.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RegisteredMessages.h"

namespace {

using namespace torvi::test;

const FOURCC kOaf = FourCC("oaf ");

class PulmetaRange : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    SetPeerMode("");
    torvi::SetClockSource([this] { return now_; });
    engine_ = std::make_unique<KalimoEnginePulmeta>();
  }
  void TearDown() override {
    engine_.reset();
    torvi::SetClockSource(nullptr);
    ::unsetenv(peer::kPoseVariable);
  }
  void Idle(int passes) {
    for (int i = 0; i < passes; ++i) engine_->OnIdle();
  }
  // The stand-in logs messages in the order they were sent: a setting of another option sent
  // now is logged after every setting the engine sent before it.
  void Flush(int marker) {
    engine_->SendRecorderHardwareSetting(kOaf, marker);
    ASSERT_TRUE(WaitForLogLine("setting " + std::to_string(marker) + " oaf")) << PeerLogText();
  }

  std::uint32_t now_ = 50000;
  std::unique_ptr<KalimoEnginePulmeta> engine_;
};

}  // namespace

TEST_F(PulmetaRange, TheRecorderStartedIsSwitchedOnceAfterThreeSeconds) {
  engine_->OnRecord();
  ASSERT_TRUE(WaitForLogLine("start")) << PeerLogText();
  ASSERT_EQ(engine_->IsRecorderActive(), 1);

  now_ += 3000;
  Idle(3);
  EXPECT_EQ(engine_->OnIdle(), 1) << "idle passes go on while the setting waits";
  Flush(2);
  EXPECT_EQ(CountLogLines("setting 1 oaf"), 0) << "not before more than 3000 ms";

  now_ += 1;
  Idle(1);
  ASSERT_TRUE(WaitForLogLine("setting 1 oaf")) << PeerLogText();

  // Later passes, and a second record command that only brings the recorder to the front, send
  // nothing more.
  now_ += 10000;
  Idle(5);
  engine_->OnRecord();
  ASSERT_TRUE(WaitForLogLine("bringtotop")) << PeerLogText();
  now_ += 10000;
  Idle(5);
  Flush(3);
  EXPECT_EQ(CountLogLines("setting 1 oaf"), 1) << PeerLogText();
  EXPECT_EQ(CountLogLines("start"), 1);

  // The recording ends as the recorder's own.
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kGoMessage), 0, 0);
  EXPECT_TRUE(WaitForLogLine("delivered"));
}

TEST_F(PulmetaRange, ABoardRecorderAlreadyRunningKeepsItsRange) {
  // Another session's board recorder: the stand-in posing as it, holding its mutex.
  ::setenv(peer::kPoseVariable, "board", 1);
  ProgramProcess board(PeerPath("torvi_peer_recorder"));
  ASSERT_TRUE(WaitForLogLine("start")) << PeerLogText();

  engine_->OnRecord();
  EXPECT_EQ(engine_->IsRecorderActive(), 0) << "no recorder started";
  now_ += 5000;
  Idle(5);
  Flush(2);
  EXPECT_EQ(CountLogLines("setting 1 oaf"), 0) << PeerLogText();
  EXPECT_EQ(CountLogLines("start"), 1);
  board.Kill();
}
