// The vowel feedback program with the stand-in recorder as a real process, posing as the board
// recorder (25000 Hz) or the sound-card recorder (22050 Hz) and feeding synthetic vowels block by
// block through the record map: the session's start and end, the silence calibration on the
// virtual clock, and the formants and the cross of each vowel.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphF1F2.h"
#include "IpcTestSupport.h"
#include "KalimoEngineMatcher.h"
#include "MatcherVoices.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RegisteredMessages.h"
#include "SyntheticVoice.h"
#include "TestHome.h"
#include "Trace.h"
#include "WorkstationInputs.h"

namespace {

using namespace torvi::test;
namespace peer = torvi::test::peer;
namespace fs = std::filesystem;

// Fixture that runs the program inside the test process and the recorder as a peer process. A test
// calls PoseAs first, if it needs speech, then Start, then Command(5320), and after that moves
// now_ forward by hand and takes one block at a time with Block. The peer is steered through
// environment variables, which a process receives when it is created, so they have to be set
// before recording starts.
class MatcherSession : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    SetPeerMode("");
  }
  // The program goes first, while its clock and the peers still exist. The clock source captures
  // this fixture, so it has to be removed before the fixture dies. A test that has already reset
  // app_ loses nothing by the second reset.
  void TearDown() override {
    app_.reset();
    torvi::SetClockSource(nullptr);
    StopServers();
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
  }
  void SetVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  // The stand-in poses as that recorder; the sound-card recorder is known by its file name.
  void PoseAs(const Pose& pose, const std::vector<std::int16_t>& speech) {
    const std::string path = Home() + "/wave.raw";
    ASSERT_TRUE(WriteRawSamples(path, speech));
    SetVariable(std::string(peer::kSourceVariablePrefix) + "wave", path);
    SetVariable(peer::kPoseVariable, pose.name);
    // The board pose needs only the variables. For 22050 Hz the peer is also linked under another
    // name in a directory of its own, and the registry is pointed there.
    if (pose.rate == KalimoEngine::kSoundCardSpeechRate) {
      const std::string applications = Home() + "/apps";
      // create_symlink throws if the name exists, so links left by an earlier run are removed
      // first.
      fs::remove_all(applications);
      fs::create_directories(applications);
      fs::create_symlink(PeerPath("torvi_peer_recorder"), applications + "/Tapiro");
      fs::create_symlink(PeerPath("torvi_peer_hear"), applications + "/torvi_peer_hear");
      LibRegistry registry("Kalimo");
      ASSERT_TRUE(registry.SetMachineString("PathApplications", (applications + "/").c_str()));
      ASSERT_TRUE(registry.SetMachineString("AppRecorder", "Tapiro.exe"));
    }
  }
  // Returns false instead of asserting, so that the caller's ASSERT_TRUE ends the test. The idle
  // passes run before the engine, the spectrum and the chart are looked up.
  bool Start() {
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Matcher");
    app_->SetArguments({});
    if (!app_->InitInstance()) return false;
    app_->RunIdlePasses(2);
    return Engine() != nullptr && Engine()->GetSpectrumGraph() != nullptr && Engine()->GetChart() != nullptr;
  }
  // Null when there is no engine or it is of another class. Start checks this once; the other
  // helpers dereference the result unchecked and so need a successful Start.
  KalimoEngineMatcher* Engine() const { return dynamic_cast<KalimoEngineMatcher*>(KalimoEngine::Get()); }
  bool Command(UINT id) {
    auto* doc = dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument());
    return doc->GetViews().front()->OnCommand(id, 0) != FALSE;
  }
  std::string Label() const { return Engine()->GetDisplayManager()->GetLabel(0, 0, 0); }
  // The next block, at `now` on the virtual clock.
  bool Block(int count) {
    // The first block arrives unasked; each later one is requested by the broadcast. The count
    // runs over the whole session, so callers pass 1, 2, 3 and so on, and advance now_ before the
    // call because the block is processed inside it.
    if (count > 1)
      torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kNextMessage), 0, 0);
    return PumpUntil([&] { return Engine()->GetBlockCount() >= count; });
  }
  // F1 and F2 of the chart's point; FLT_MAX in both means that no cross is shown.
  std::pair<float, float> Cross() const {
    float f1 = 0, f2 = 0;
    Engine()->GetChart()->GetPoint(&f1, &f2);
    return {f1, f2};
  }

  std::unique_ptr<CKalimoMFCApp> app_;
  std::vector<std::string> variables_;
  // Milliseconds. Only tests that install a clock source reading this member run on it; adding to
  // it then moves the program's time at once.
  std::uint32_t now_ = 100000;
};

TEST_F(MatcherSession, RecordStartsOneRecorderInBlockModeAndStopOrQuitEndsIt) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  EXPECT_EQ(Engine()->IsRecording(), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(LogLine("start"), "start wave wav2 /minimize /rtb " + std::to_string(Engine()->GetMainWindowHandle()));
  ASSERT_TRUE(Command(5320));
  // Waiting for a block before counting gives a second recorder, wrongly started by the repeated
  // command, time to show up in the log.
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetBlockCount() >= 1; }));
  EXPECT_EQ(CountLogLines("start"), 1) << "one recorder per session";
  ASSERT_TRUE(Command(5321));
  EXPECT_EQ(Engine()->IsRecording(), 0);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);

  // A second session, ended by quitting the program.
  ASSERT_TRUE(Command(5320));
  // The log keeps the lines of the first session, hence 2 here, and 2 again for "endpoll" below:
  // one from the stop command and at least one from quitting.
  ASSERT_TRUE(PumpUntil([&] { return CountLogLines("start") == 2; }));
  app_.reset();
  // Each step of the quitting that finds the recorder still running tells it the end again: it
  // may hear it more than once before it has gone.
  EXPECT_TRUE(PumpUntil([&] { return CountLogLines("endpoll") >= 2; })) << PeerLogText();
}

class MatcherVowels : public MatcherSession, public ::testing::WithParamInterface<Pose> {};

// Three blocks of quiet room for the calibration, then /a/, /i/ and /u/ of four blocks each.
TEST_P(MatcherVowels, EachVowelsFormantsLandOnItsTarget) {
  const Pose& pose = GetParam();
  constexpr int kVowelBlocks = 4;
  // Every part is a whole number of blocks, so no block mixes two sounds: 3 of noise and 3 times 4
  // of vowels make 15.
  std::vector<std::int16_t> speech = RoomNoise(static_cast<std::size_t>(3 * pose.blockSamples), 3);
  const struct {
    Vowel vowel;
    float f1, f2;
    int target;
  } vowels[] = {{Vowel::A, 730, 1090, kTargetA}, {Vowel::I, 270, 2290, kTargetI}, {Vowel::U, 300, 870, kTargetU}};
  for (const auto& v : vowels) Append(speech, VowelBlocks(v.vowel, pose, kVowelBlocks, 11));
  ASSERT_NO_FATAL_FAILURE(PoseAs(pose, speech));
  torvi::SetClockSource([this] { return now_; });
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start")) << PeerLogText();
  // Confirms that the pose was taken up; at the wrong rate all formants would be scaled by 22050 /
  // 25000 or its inverse.
  ASSERT_EQ(Engine()->GetRealtimeSpeechRate(), pose.rate);

  ASSERT_TRUE(Block(1));
  // Calibration begins with block 1. Block 2 at 2500 ms falls in the last second, whose levels
  // count, and block 3 at 3001 ms ends it; at exactly 3000 ms it would still be running.
  now_ += 2500;
  ASSERT_TRUE(Block(2));
  now_ += 501;
  ASSERT_TRUE(Block(3));
  EXPECT_FALSE(Engine()->GetCalibration().IsActive());
  EXPECT_LT(Engine()->GetNoiseFloor(), 20) << "a quiet room";
  EXPECT_EQ(Label(), "Spectrum");

  // Width of one envelope bin: 12500 / 257 = 48.6 Hz for the board, 11025 / 257 = 42.9 Hz for the
  // sound card. Formants are picked as whole bins, so the tolerance of two bins is about 97 or 86
  // Hz.
  const float bin = static_cast<float>(pose.rate) / 2 / 257;
  int block = 3;
  for (const auto& v : vowels) {
    for (int k = 0; k < kVowelBlocks; ++k) {
      // The clock keeps pace with the samples: 2048 / 25000 s is about 82 ms, 1500 / 22050 s about
      // 68 ms.
      now_ += pose.periodMs;
      ASSERT_TRUE(Block(++block));
      SCOPED_TRACE(::testing::Message() << pose.name << " vowel F1 " << v.f1 << " block " << k);
      const auto [f1, f2] = Cross();
      // Without a cross the comparisons below would be meaningless; the message tells whether the
      // frame fell under the noise floor.
      ASSERT_LT(f1, FLT_MAX) << "frame " << Engine()->GetLastFrame().maximumDb << " dB, floor "
                             << Engine()->GetNoiseFloor();
      EXPECT_NEAR(f1, v.f1, 2 * bin);
      EXPECT_NEAR(f2, v.f2, 2 * bin);
      EXPECT_EQ(NearestTarget(f1, f2), v.target);
      // Compared exactly, since the cursors and the cross must show the same picked values.
      EXPECT_EQ(Engine()->GetFormantCursor(0)->GetX(), f1);
      EXPECT_EQ(Engine()->GetFormantCursor(1)->GetX(), f2);
    }
  }
  ASSERT_TRUE(Command(5321));
  EXPECT_TRUE(WaitForLogLine("endpoll"));
}

// The pose's name becomes the test's suffix, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothRecorders, MatcherVowels, ::testing::Values(kBoard, kSoundCard),
                         [](const ::testing::TestParamInfo<Pose>& info) { return std::string(info.param.name); });

// Loud speech in the first two seconds is ignored; the room's level between 2 and 3 s, plus
// 10 dB, becomes the floor; no cross is drawn while the label counts down; afterwards a frame
// under the floor takes the cross away and leaves the cursors.
TEST_F(MatcherSession, TheSilenceCalibrationSetsTheFloorAndHidesTheCross) {
  const Pose& pose = kBoard;
  std::vector<std::int16_t> speech;
  Append(speech, VowelBlocks(Vowel::A, pose, 2, 5));                                        // 0 and 1.5 s
  std::vector<std::int16_t> room = RoomNoise(static_cast<std::size_t>(2 * pose.blockSamples), 9);
  // RoomNoise stays within 15 of zero, so the product stays within 300 and cannot overflow 16
  // bits. The factor raises the level by 26 dB.
  for (auto& s : room) s = static_cast<std::int16_t>(s * 20);                              // a noisy room
  Append(speech, room);                                                                    // 2.5 and 3.001 s
  Append(speech, VowelBlocks(Vowel::A, pose, 1, 6));                                        // speech
  Append(speech, RoomNoise(static_cast<std::size_t>(pose.blockSamples), 10));               // silence
  ASSERT_NO_FATAL_FAILURE(PoseAs(pose, speech));
  torvi::SetClockSource([this] { return now_; });
  // Has to exist before the calibration ends, or the noise level message would be missed.
  torvi::TraceCapture trace;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));

  ASSERT_TRUE(Block(1));
  EXPECT_EQ(Label(), "Please, keep silent 3 seconds");
  EXPECT_EQ(Cross().first, FLT_MAX) << "no cross while calibrating, even for loud speech";
  const float loud = Engine()->GetLastFrame().maximumDb;
  now_ += 1500;
  ASSERT_TRUE(Block(2));
  EXPECT_EQ(Label(), "Please, keep silent 2 seconds");
  EXPECT_EQ(Cross().first, FLT_MAX);
  // Calibrating frames leave the cursors at their initial 0 as well as hiding the cross.
  EXPECT_EQ(Engine()->GetFormantCursor(0)->GetX(), 0);
  now_ += 1000;
  ASSERT_TRUE(Block(3));
  EXPECT_EQ(Label(), "Please, keep silent 1 seconds");
  const float roomLevel = Engine()->GetLastFrame().maximumDb;
  // If this failed, block 5 could fall under the floor and the missing cross would look like a
  // fault in the picking.
  EXPECT_LT(roomLevel + 10, loud) << "the test needs speech louder than the room";
  now_ += 501;
  ASSERT_TRUE(Block(4));
  // Blocks 3 and 4 both count, the one that ends the calibration included; the louder sets the
  // floor. It stays a float so that to_string below gives the very digits of the trace.
  const float floor = std::max(roomLevel, Engine()->GetLastFrame().maximumDb) + 10;
  EXPECT_FLOAT_EQ(Engine()->GetNoiseFloor(), floor);
  EXPECT_TRUE(trace.Contains("Noise level = " + std::to_string(floor) + " dB\n")) << floor;
  EXPECT_EQ(Label(), "Spectrum");
  // Block 4 lies at least 10 dB under the floor it has just helped to set.
  EXPECT_EQ(Cross().first, FLT_MAX);

  now_ += 82;
  ASSERT_TRUE(Block(5));
  const auto [f1, f2] = Cross();
  ASSERT_LT(f1, FLT_MAX);
  EXPECT_EQ(NearestTarget(f1, f2), kTargetA);

  now_ += 82;
  ASSERT_TRUE(Block(6));
  EXPECT_LT(Engine()->GetLastFrame().maximumDb, floor);
  EXPECT_EQ(Cross(), std::make_pair(FLT_MAX, FLT_MAX));
  EXPECT_EQ(Engine()->GetFormantCursor(0)->GetX(), f1) << "the cursors stay";
  EXPECT_EQ(Engine()->GetFormantCursor(1)->GetX(), f2);
  ASSERT_TRUE(Command(5321));
}

TEST_F(MatcherSession, MenusFollowTheSessionThe5202SpectrumIsNewAndTheDocumentKeepsItsTwoKeys) {
  ASSERT_TRUE(Start());
  // Asks the engine directly for a command's state, as a pair of enabled and check mark. Start and
  // stop are opposites: the one that can't be chosen carries the mark.
  const auto state = [&](UINT id) {
    CCmdUI ui(id);
    Engine()->OnUpdateCommandUI(&ui);
    return std::make_pair(ui.IsEnabled(), ui.GetCheck());
  };
  EXPECT_EQ(state(5320), std::make_pair(TRUE, 0));
  EXPECT_EQ(state(5321), std::make_pair(FALSE, 1));
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(state(5320), std::make_pair(FALSE, 1));
  EXPECT_EQ(state(5321), std::make_pair(TRUE, 0));
  ASSERT_TRUE(Command(5321));
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  EXPECT_EQ(state(5320), std::make_pair(TRUE, 0));

  int showCommand = 0;
  CRect window;
  CPoint maxSize, maxPosition, minTrack, maxTrack;
  Engine()->GetFrameLayout(&showCommand, &window, &maxSize, &maxPosition, &minTrack, &maxTrack);
  EXPECT_EQ(showCommand, 1);
  EXPECT_EQ(window, CRect(32, 32, 732, 332));
  // Equal minimum and maximum track sizes fix the window at 700 by 300, the size of the rectangle
  // above (732 - 32 by 332 - 32).
  EXPECT_EQ(minTrack, CPoint(700, 300));
  EXPECT_EQ(maxTrack, CPoint(700, 300));

  // A zoomed spectrum comes back with its initial scales as a new graph in the same cell.
  GraphCurve* old = Engine()->GetSpectrumGraph();
  // Read before the command, which may destroy the old graph. A new graph could be allocated at
  // the same address, so serials are compared, not pointers.
  const unsigned long long oldSerial = old->GetSerial();
  // Narrowed to 2000 Hz so that the 5000 Hz found afterwards proves the scale was reset.
  old->SetHorizontalScale("Hz", 0, 2000);
  ASSERT_TRUE(Command(5202));
  GraphCurve* renewed = Engine()->GetSpectrumGraph();
  ASSERT_NE(renewed, nullptr);
  EXPECT_EQ(Engine()->GetDisplayManager()->GetGraph(0, 0, 0), renewed);
  EXPECT_NE(renewed->GetSerial(), oldSerial);
  int unit = 0;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  renewed->GetHorizontalScale(unit, x0, x1);
  EXPECT_EQ(std::make_pair(x0, x1), std::make_pair(0.f, 5000.f));
  renewed->GetVerticalScale(unit, y0, y1);
  EXPECT_EQ(std::make_pair(y0, y1), std::make_pair(-20.f, 80.f));

  // The document holds the two constant keys.
  const std::string path = Home() + "/feedback.KIX";
  auto* doc = dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument());
  // The file is read back as plain text, so the checks cover the spelling of the keys and the
  // number format, six decimals for the first.
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("ApplicationVariable1=3.000000"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("ApplicationVariable2=2"), std::string::npos) << text.str();
}

}  // namespace
