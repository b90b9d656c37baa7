// The record command of the maximal phonation time program against the stand-in recorder started
// as a real process: the program's own arguments, and one recorder however often it is asked.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ClientsTestSupport.h"
#include "IpcTestSupport.h"
#include "KalimoEngineSustora.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RegisteredMessages.h"

namespace {

using namespace torvi::test;
using torvi::sys::MessageBus;
namespace peer = torvi::test::peer;

class SustoraRecord : public PeerEngineTest<KalimoEngineSustora> {};

}  // namespace

TEST_F(SustoraRecord, RecordingTwiceStartsOneRecorderWithTheProgramsArgumentsAndBringsItToTheFront) {
  SetPeerMode("hold");
  engine_ = std::make_unique<KalimoEngineSustora>();
  MessageBus::SetMessageFilter([this](MSG& msg) { return engine_ && engine_->PreTranslateMessage(&msg) ? TRUE : FALSE; });
  engine_->OnRecord();
  ASSERT_EQ(engine_->IsRecorderActive(), 1) << engine_->GetErrorText();
  ASSERT_TRUE(PumpUntil([] { return CountLogLines("start") == 1; }));
  EXPECT_EQ(LogLine("start"), "start wave f0 int oaf /amdf");

  // The recorder logs its start before its window can take messages: asked again until it
  // answers, so that a loaded machine does not lose the first request.
  auto lastPress = std::chrono::steady_clock::now() - std::chrono::seconds(3);
  ASSERT_TRUE(PumpUntil([&] {
    if (CountLogLines("bringtotop") > 0) return true;
    if (std::chrono::steady_clock::now() - lastPress > std::chrono::seconds(2)) {
      lastPress = std::chrono::steady_clock::now();
      engine_->OnRecord();
    }
    return false;
  })) << PeerLogText();
  EXPECT_EQ(CountLogLines("start"), 1) << "never a second recorder";
  EXPECT_EQ(engine_->IsRecorderActive(), 1);

  // The recording delivered: the program holds its four channels.
  MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kGoMessage), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return engine_->IsRecorderActive() == 0; })) << PeerLogText();
  EXPECT_NE(engine_->GetRowSignal(FourCC("wave")), nullptr);
  EXPECT_NE(engine_->GetRowSignal(FourCC("oaf ")), nullptr);
  EXPECT_EQ(engine_->HasAirflowRow(), 1);
}
