// The stand-in recorder posing as the board or the sound-card recorder, started by a test engine
// as a real process and feeding it live blocks from generated sample files; and the rate the
// engine gives the speech blocks of either recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ClientsTestSupport.h"
#include "EngineTestSupport.h"
#include "IpcTestSupport.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RecorderClient.h"
#include "RegisteredMessages.h"
#include "SyntheticAero.h"
#include "SyntheticVoice.h"
#include "TestHome.h"
#include "WorkstationInputs.h"

namespace {

using namespace torvi::test;
namespace peer = torvi::test::peer;
namespace fs = std::filesystem;

// Codes are four characters long, so the shorter ones are padded with a space. OnRealtimeBlock
// asks for each of these channels in every block.
const FOURCC kCodes[] = {FourCC("wave"), FourCC("naf "), FourCC("iop "), FourCC("sgp "), FourCC("wav2")};

// Keeps every block that reaches the program, slot by slot.
class FeedEngine : public TestEngine {
 public:
  // One block as the program saw it. Index 0 stays unused, so that a slot number indexes the array
  // directly, and an empty vector means the channel gave no samples.
  struct Block {
    std::vector<short> bySlot[6];  // by slot number, 1 to 5
  };
  // Copies the samples out at once, because the next block replaces this one in the shared map.
  // The tests can then compare blocks long after they arrived.
  int OnRealtimeBlock() override {
    Block block;
    for (FOURCC code : kCodes) {
      int count = 0;
      const short* samples = GetRealtimeBuffer(code, &count);
      if (samples) block.bySlot[GetRealtimeSlot(code)].assign(samples, samples + count);
    }
    blocks.push_back(std::move(block));
    return 1;
  }
  std::vector<Block> blocks;
};

class RecorderStandIn : public PeerEngineTest<FeedEngine> {
 protected:
  void TearDown() override {
    PeerEngineTest::TearDown();
    // Variables left set would pass this test's pose, pace or sources on to the recorder of the
    // next test.
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
  }
  void SetVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  // A source file of the channel in the test's home.
  void Source(FOURCC code, const std::vector<std::int16_t>& samples) {
    // The code's text names both the file and the variable that points to it, so each channel has
    // a source of its own.
    const std::string path = Home() + "/" + RecorderCommandLine::CodeText(code) + ".raw";
    ASSERT_TRUE(WriteRawSamples(path, samples));
    SetVariable(peer::kSourceVariablePrefix + RecorderCommandLine::CodeText(code), path);
  }
  void Make() {
    SetPeerMode("");
    engine_ = std::make_unique<FeedEngine>();
    // The filter looks engine_ up for each message, so a test may replace the engine without
    // installing a new filter. The null check covers the moment between two engines.
    torvi::sys::MessageBus::SetMessageFilter(
        [this](MSG& msg) { return engine_ && engine_->PreTranslateMessage(&msg) ? TRUE : FALSE; });
    ASSERT_TRUE(WaitForLogLine("serving"));
  }
  // Counts from the engine's creation, not from the call: WaitForBlock(2) returns at once when two
  // blocks are already there.
  bool WaitForBlock(std::size_t count) {
    return PumpUntil([&] { return engine_->blocks.size() >= count; });
  }
  // Lets the recorder go on to its next block when no timer paces it. The first block comes
  // without it, so the tests call it only after checking a block.
  void Next() {
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kNextMessage), 0, 0);
  }
  void End() {
    EXPECT_EQ(engine_->EndRecorderSession(), 1);
    EXPECT_TRUE(WaitForLogLine("endpoll"));
  }
  std::vector<std::string> variables_;
};

TEST_F(RecorderStandIn, PosingAsTheBoardRecorderItFeedsAirflowAndPressuresFromTheirFiles) {
  NoseSweepSettings nose;
  nose.nostril = NostrilModel::Linear(0.25);
  nose.breaths = 1;
  nose.flowNoiseCcs = 3;
  nose.pressureNoisePa = 1;
  const NoseSweep sweep = SweepNostril(nose);
  const std::vector<std::int16_t> naf = MapCodes(sweep.nasalFlow, FourCC("naf "));
  const std::vector<std::int16_t> iop = MapCodes(sweep.intraOral, FourCC("iop "));
  const std::vector<std::int16_t> sgp = MapCodes(sweep.subGlottal, FourCC("sgp "));
  Source(FourCC("naf "), naf);
  Source(FourCC("iop "), iop);
  Source(FourCC("sgp "), sgp);
  SetVariable(peer::kPoseVariable, "board");
  Make();
  ASSERT_EQ(engine_->LaunchRecorder("naf iop sgp", 2), 1);
  EXPECT_EQ(engine_->GetRealtimeSpeechRate(), KalimoEngine::kBoardSpeechRate);
  for (std::size_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(WaitForBlock(k));
    const FeedEngine::Block& block = engine_->blocks[k - 1];
    EXPECT_TRUE(block.bySlot[1].empty()) << "no speech was asked for";
    EXPECT_TRUE(block.bySlot[5].empty());
    // Blocks follow each other in the file without gap or overlap: block 3 starts at 2 *
    // kBoardOtherSamples.
    const std::size_t from = (k - 1) * peer::kBoardOtherSamples;
    const auto part = [&](const std::vector<std::int16_t>& source) {
      return std::vector<short>(source.begin() + static_cast<long>(from),
                                source.begin() + static_cast<long>(from + peer::kBoardOtherSamples));
    };
    EXPECT_EQ(block.bySlot[2], part(naf));
    EXPECT_EQ(block.bySlot[3], part(iop));
    EXPECT_EQ(block.bySlot[4], part(sgp));
    if (k == 1) {
      // The board recorder runs: a second start is refused, as for the real one.
      EXPECT_TRUE(RecorderClient::BoardRecorderRuns());
      // The refusal must leave the running session active. The count of "start" lines at the end
      // shows that it started no second process either.
      EXPECT_EQ(engine_->LaunchRecorder("naf iop sgp", 2), 0);
      EXPECT_EQ(engine_->IsRecorderActive(), 1);
    }
    Next();
  }
  EXPECT_EQ(LogLine("start"), "start naf iop sgp /rtb " + std::to_string(engine_->GetMainWindowHandle()));
  End();
  // The recorder is a process of its own and may outlive the end of the session by a moment, hence
  // the wait.
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); })) << "its mutex goes with it";
  EXPECT_EQ(CountLogLines("start"), 1);
}

TEST_F(RecorderStandIn, PosingAsTheSoundCardRecorderItFeedsSpeechInBuffersOf1500) {
  VoiceSettings settings = MaleVoice();
  settings.sampleRate = KalimoEngine::kSoundCardSpeechRate;
  settings.voicedMs = 600;
  const SyntheticVoice voice = MakeSyntheticVoice(settings);
  Source(FourCC("wave"), voice.speech);
  SetVariable(peer::kPoseVariable, "soundcard");
  SetVariable(peer::kStallVariable, "3 3");
  Make();
  ASSERT_EQ(engine_->LaunchRecorder(nullptr, 2), 1);  // "wave f0 int": one channel
  // The stall makes the third block carry three buffers at once, 3 * 1500 = 4500 samples. The
  // blocks therefore start at samples 0, 1500, 3000 and 7500, and the four together use 9000.
  const std::size_t counts[] = {1500, 1500, 4500, 1500};
  std::size_t from = 0;
  for (std::size_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(WaitForBlock(k));
    const FeedEngine::Block& block = engine_->blocks[k - 1];
    // The size is asserted before the comparison, since std::equal reads as many source samples as
    // the block holds.
    ASSERT_EQ(block.bySlot[1].size(), counts[k - 1]);
    EXPECT_TRUE(std::equal(block.bySlot[1].begin(), block.bySlot[1].end(), voice.speech.begin() + static_cast<long>(from)));
    EXPECT_TRUE(block.bySlot[5].empty());
    from += counts[k - 1];
    Next();
  }
  EXPECT_FALSE(RecorderClient::BoardRecorderRuns());
  End();
}

TEST_F(RecorderStandIn, PacedByATimerItFeedsAProgramUntilTheEnd) {
  SetVariable(peer::kPoseVariable, "board");
  SetVariable(peer::kPaceVariable, "timer");
  Make();
  ASSERT_EQ(engine_->LaunchRecorder("wave naf", 2), 1);
  ASSERT_TRUE(WaitForBlock(4)) << "the blocks come without being asked for";
  // The map holds the latest block only: a slow reader may see a later one than it was told of.
  int previous = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const FeedEngine::Block& block = engine_->blocks[k];
    ASSERT_EQ(block.bySlot[1].size(), static_cast<std::size_t>(peer::kBoardSpeechSamples));
    ASSERT_EQ(block.bySlot[2].size(), static_cast<std::size_t>(peer::kBoardOtherSamples));
    // Block numbers lie 100 apart in the sample values: a first sample 300 above that of block 0
    // gives number 3. The division drops any remainder, so the exact value is checked again below.
    const int number = (block.bySlot[2][0] - peer::BlockSample(0, 2, 0)) / 100;
    // The first number must be at least 1 and later ones may not fall. Skipped and repeated blocks
    // pass, as in 1, 3, 3, 4.
    EXPECT_GE(number, previous + (k == 0 ? 1 : 0));
    EXPECT_EQ(block.bySlot[2][0], peer::BlockSample(number, 2, 0));
    EXPECT_EQ(block.bySlot[1][0], peer::BlockSample(number, 1, 0)) << "speech and airflow of one block";
    previous = number;
  }
  End();
  EXPECT_TRUE(PumpUntil([] { return !RecorderClient::BoardRecorderRuns(); }));
}

TEST_F(RecorderStandIn, TheSpeechBlocksRateFollowsTheRecorder) {
  const struct {
    const char* appRecorder;
    std::vector<std::string> installed;  // executables of the applications folder
    unsigned rate;
  } cases[] = {
      {"Tapiro.exe", {"Tapiro"}, 22050},
      {"TAPIRO.EXE", {"TAPIRO"}, 22050},
      {"Tapiro", {"Tapiro"}, 22050},
      {"Capturo.exe", {"Capturo"}, 25000},
      {"", {"Tapiro", "Capturo"}, 22050},  // the default: the sound-card recorder when installed
      {"", {"Capturo"}, 25000},
  };
  Make();
  const std::string applications = Home() + "/apps";
  // The log runs on through all cases, so the expected counts grow with them: the third case waits
  // for three "start" and three "endpoll" lines.
  int launched = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.appRecorder) + " " + c.installed.front());
    // A link left from the case before would count as installed: with Tapiro still there, the last
    // case would give 22050 instead of 25000.
    fs::remove_all(applications);
    fs::create_directories(applications);
    for (const std::string& name : c.installed) fs::create_symlink(PeerPath("torvi_peer_recorder"), applications + "/" + name);
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", (applications + "/").c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", c.appRecorder));
    // An engine that has started nothing yet answers from the registry.
    engine_ = nullptr;
    // The old engine is already destroyed here, so two engines never exist at the same time.
    engine_ = std::make_unique<FeedEngine>();
    EXPECT_EQ(engine_->GetRealtimeSpeechRate(), c.rate);
    ASSERT_EQ(engine_->LaunchRecorder(nullptr, 2), 1);
    ++launched;
    ASSERT_TRUE(PumpUntil([&] { return CountLogLines("start") == launched; }));
    // Once started, the recorder it started answers, whatever the registry says since.
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", c.rate == 22050 ? "Capturo.exe" : "Tapiro.exe"));
    // The registry now names the other recorder, so an engine that still read it would give the
    // other rate.
    EXPECT_EQ(engine_->GetRealtimeSpeechRate(), c.rate);
    EXPECT_EQ(engine_->EndRecorderSession(), 1);
    ASSERT_TRUE(PumpUntil([&] { return CountLogLines("endpoll") == launched; }));
  }
  // The folder and the case of the letters do not matter, but the whole file name does:
  // "Tapiro.exe.bak" gets the board's rate.
  EXPECT_EQ(KalimoEngine::SpeechRateOfRecorder("C:\\Suite\\tapiro.EXE"), KalimoEngine::kSoundCardSpeechRate);
  EXPECT_EQ(KalimoEngine::SpeechRateOfRecorder("Tapiro.exe.bak"), KalimoEngine::kBoardSpeechRate);
}

}  // namespace
