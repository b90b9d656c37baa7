// The single-instance handshake between real copies of a program, and the acquisition
// broadcasts reaching other programs.
#include <gtest/gtest.h>

#include "IpcTestSupport.h"
#include "LibMessageParser.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "Trace.h"

using namespace torvi::sys;
using torvi::test::Helper;
using torvi::test::PumpUntil;

namespace {

// Asks a copy for its pending flag. Whatever reached its socket before this request is handled
// first, so the answer (or its closing) settles everything sent to it so far.
std::string StateOf(Helper& copy, HWND hwnd) {
  const std::size_t before = copy.LinesWith("state ").size();
  if (!MessageBus::PostMessage(hwnd, RegisterWindowMessage("TVTESTSTATE"), 0, 0)) return "gone";
  PumpUntil([&] { return copy.LinesWith("state ").size() > before || !copy.IsRunning(); });
  const auto states = copy.LinesWith("state ");
  return states.size() > before ? states.back() : "gone";
}

}  // namespace

TEST(LibMessageParser, SecondCopyClosesAndFirstKeepsRunning) {
  Helper first({"single", "Capturo"});
  const HWND firstWindow = HandleOf(first);
  ASSERT_NE(firstWindow, 0u);
  EXPECT_EQ(StateOf(first, firstWindow), "pending=0") << "a lone copy sees only its own probe";

  Helper second({"single", "Capturo"});
  EXPECT_EQ(second.WaitForLine("closing"), "");
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 3);
  EXPECT_EQ(StateOf(first, firstWindow), "pending=0");
  EXPECT_TRUE(first.IsRunning());
  EXPECT_FALSE(first.HasLine("closing"));
}

TEST(LibMessageParser, CopiesOfDifferentProgramsLeaveEachOtherAlone) {
  Helper recorder({"single", "Capturo"});
  const HWND recorderWindow = HandleOf(recorder);
  Helper server({"single", "Audivo"});
  const HWND serverWindow = HandleOf(server);
  ASSERT_NE(recorderWindow, 0u);
  ASSERT_NE(serverWindow, 0u);
  // The recorder first: an answer it might send is then on its way before we ask the server.
  EXPECT_EQ(StateOf(recorder, recorderWindow), "pending=0");
  EXPECT_EQ(StateOf(server, serverWindow), "pending=0");
  EXPECT_FALSE(recorder.HasLine("closing"));
  EXPECT_FALSE(server.HasLine("closing"));
}

TEST(LibMessageParser, TwoCopiesStartedTogetherLeaveExactlyOne) {
  for (int round = 0; round < 4; ++round) {
    const std::string name = "Twin" + std::to_string(round);
    Helper a({"single", name, "wait"});
    Helper b({"single", name, "wait"});
    ASSERT_EQ(a.WaitForLine("ready"), "");
    ASSERT_EQ(b.WaitForLine("ready"), "");
    // Both windows are up; both probe at the same moment, each before seeing the other's probe.
    a.Write("go\n");
    b.Write("go\n");
    const HWND windowA = HandleOf(a);
    const HWND windowB = HandleOf(b);
    ASSERT_TRUE(PumpUntil([&] { return !a.IsRunning() || !b.IsRunning(); })) << "round " << round;
    Helper& survivor = a.IsRunning() ? a : b;
    Helper& closed = a.IsRunning() ? b : a;
    EXPECT_TRUE(closed.HasLine("closing"));
    // Everything the closed copy sent is in the survivor's socket before this request.
    EXPECT_EQ(StateOf(survivor, &survivor == &a ? windowA : windowB), "pending=0") << "round " << round;
    EXPECT_FALSE(survivor.HasLine("closing")) << "round " << round;
  }
}

TEST(LibMessageParser, AcquisitionEndsReachOtherProgramsWithZeroParameters) {
  Helper engine({"listen"});
  ASSERT_NE(HandleOf(engine), 0u);
  auto* parser = new LibMessageParser(0);
  LibMessageParser::BroadcastEndOfAcquisition();
  LibMessageParser::BroadcastAbortAcquisition();
  const std::string eoa = std::to_string(RegisterWindowMessage("UVOEOA"));
  const std::string abort = std::to_string(RegisterWindowMessage("UVOABORTACQ"));
  ASSERT_TRUE(PumpUntil([&] { return engine.LinesWith("msg ").size() >= 2; }));
  const auto lines = engine.LinesWith("msg ");
  EXPECT_NE(lines[0].find(" " + eoa + " 0 0"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" " + abort + " 0 0"), std::string::npos) << lines[1];
  delete parser;
}

TEST(LibMessageParser, OtherMessagesPassThroughAndTheInstanceIsMadeOnDemand) {
  torvi::TraceCapture trace;
  LibMessageParser* parser = LibMessageParser::GetInstance();
  ASSERT_NE(parser, nullptr);
  EXPECT_TRUE(trace.Contains("Warning, LibMessageParser is not initialized...\n"));
  EXPECT_EQ(LibMessageParser::GetInstance(), parser);
  MSG other;
  other.message = RegisterWindowMessage("TORVIHEARSTART");
  EXPECT_EQ(parser->OnMessage(&other), 0);
  other.message = 0x0113;
  EXPECT_EQ(parser->OnMessage(&other), 0);
  EXPECT_EQ(parser->OnMessage(nullptr), 0);
  EXPECT_FALSE(parser->IsPending());
  delete parser;
}
