// The voice range profile program with real processes: the stand-in recorder, which the program
// starts in values mode and which posts scripted batches in the order of the recorder it poses as,
// and the stand-in playback server, started at construction; the recorder's command line, the
// session's end, the calibration, the F0 register following the target on the virtual clock, the
// played note's request. And once with the real sound-card recorder, fed from a file through
// ALSA's file plugin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "FileIo.h"
#include "GraphLabelledCursor.h"
#include "GraphVUMeter.h"
#include "IpcTestSupport.h"
#include "KalimoEnginePhonetogram.h"
#include "LibRegistry.h"
#include "Registry.h"
#include "MessageBus.h"
#include "PeerProtocol.h"
#include "RegisteredMessages.h"
#include "SungGlissando.h"
#include "SyntheticVoice.h"
#include "TestHome.h"

namespace {

using namespace torvi::test;
namespace peer = torvi::test::peer;
namespace fs = std::filesystem;

class PhonetogramSession : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    SetPeerMode("");
    ::unsetenv(peer::kPoseVariable);
    ::unsetenv(peer::kValuesVariable);
  }
  void TearDown() override {
    app_.reset();
    torvi::SetClockSource(nullptr);
    StopServers();
    ::unsetenv(peer::kPoseVariable);
    ::unsetenv(peer::kValuesVariable);
  }
  // The program, whose engine starts the stand-in playback server at once.
  bool Start() {
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Phonetogram");
    app_->SetArguments({});
    if (!app_->InitInstance()) return false;
    app_->RunIdlePasses(2);
    return Engine() != nullptr && Engine()->GetGraph() != nullptr;
  }
  KalimoEnginePhonetogram* Engine() const { return dynamic_cast<KalimoEnginePhonetogram*>(KalimoEngine::Get()); }
  bool Command(UINT id) {
    auto* doc = dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument());
    return doc->GetViews().front()->OnCommand(id, 0) != FALSE;
  }
  void Next(int batches) {
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(peer::kNextMessage),
                                        static_cast<WPARAM>(batches), 0);
  }
  std::vector<std::string> Settings() const {
    std::vector<std::string> lines;
    for (const std::string& line : PeerLog())
      if (line.rfind("setting", 0) == 0) lines.push_back(line);
    return lines;
  }
  std::pair<float, float> Cell(int f) const {
    float low = 0, high = 0;
    Engine()->GetGraph()->GetCell(f, &low, &high);
    return {low, high};
  }
  static std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::unique_ptr<CKalimoMFCApp> app_;
};

TEST_F(PhonetogramSession, RecordStartsTheRecorderInValuesModeAndStopEndsIt) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitForLogLine("serving")) << "the playback server starts with the program";
  ASSERT_TRUE(Command(5320));
  EXPECT_EQ(Engine()->IsSessionRunning(), 1);
  EXPECT_EQ(Engine()->IsModified(), 1);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(LogLine("start"), "start wave int f0 /minimize /rtv " + std::to_string(Engine()->GetMainWindowHandle()));
  // Record is ticked while the session runs; Stop is offered, never ticked.
  auto state = [&](UINT id) {
    CCmdUI ui(id);
    Engine()->OnUpdateCommandUI(&ui);
    return std::make_pair(ui.IsEnabled() != FALSE, ui.GetCheck());
  };
  EXPECT_EQ(state(5320), std::make_pair(false, 1));
  EXPECT_EQ(state(5321), std::make_pair(true, 0));
  // Asked again while it runs: nothing starts.
  ASSERT_TRUE(Command(5320));

  // The calibration: the flag, the recorder told, its end reported back. The recorder's first
  // value has asked for the register the target (220 Hz) needs.
  ASSERT_TRUE(Command(5328));
  EXPECT_EQ(Engine()->IsCalibrating(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsCalibrating() == 0 && Settings().size() >= 2; })) << PeerLogText();
  EXPECT_EQ(Sorted(Settings()), (std::vector<std::string>{"setting 2 f0", "setting 5 f0"}));

  ASSERT_TRUE(Command(5321));
  EXPECT_EQ(Engine()->IsSessionRunning(), 0);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  EXPECT_EQ(CountLogLines("start"), 1);
  EXPECT_EQ(Engine()->IsRecorderActive(), 0);
}

struct Pose {
  const char* name;
  float low, high;  // the cell at 220 Hz after the script
};

class PhonetogramPoses : public PhonetogramSession, public ::testing::WithParamInterface<Pose> {};

// Twelve batches of 220 Hz sung ever louder (61 to 72 dB). Each F0 takes the intensity of its own
// batch, whether the recorder posts it before the F0 (the board) or after it (the sound card).
// The median of equal F0s is the fourth of its seven pairs: points for the values 8 to 12 at 65
// to 69 dB.
TEST_P(PhonetogramPoses, ScriptedValuesBuildTheProfileInTheRecordersOrder) {
  const std::string script = Home() + "/values.txt";
  {
    std::ofstream out(script);
    out << "# F0 intensity peak\n";
    for (int i = 1; i <= 12; ++i) out << "220 " << 60 + i << " " << 1000 * i << "\n";
  }
  ::setenv(peer::kPoseVariable, GetParam().name, 1);
  ::setenv(peer::kValuesVariable, script.c_str(), 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));
  Next(12);
  ASSERT_TRUE(WaitForLogLine("batches 12")) << PeerLogText();
  ASSERT_TRUE(PumpUntil([&] { return Cell(220).second == GetParam().high; })) << Cell(220).second;
  EXPECT_EQ(Cell(220).first, GetParam().low);
  EXPECT_EQ(Engine()->GetGraph()->GetTrail().size(), 5u);
  EXPECT_NE(Engine()->GetLevelMeter()->GetCurrentSegment(), GraphVUMeter::kNoSegment);
  ASSERT_TRUE(Command(5321));
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  EXPECT_TRUE(Engine()->GetGraph()->GetTrail().empty()) << "the trail goes with the session";
  EXPECT_EQ(Cell(220).second, GetParam().high) << "the profile stays";
}

INSTANTIATE_TEST_SUITE_P(BothRecorders, PhonetogramPoses,
                         ::testing::Values(Pose{"board", 65, 69}, Pose{"soundcard", 65, 69}),
                         [](const ::testing::TestParamInfo<Pose>& info) { return std::string(info.param.name); });

// A minute of sung glissandos from G2 to G5, soft and loud, posted as the sound card posts them:
// the profile spans the singer's range and stays between the singer's softest and loudest levels.
TEST_F(PhonetogramSession, ASungGlissandoGrowsTheSingersProfile) {
  const std::string script = Home() + "/glissando.txt";
  const std::vector<torvi::test::SungBatch> batches = torvi::test::SungGlissando(60, 68);
  {
    std::ofstream out(script);
    for (const torvi::test::SungBatch& b : batches) out << b.f0 << " " << b.intensity << " " << b.peak << "\n";
  }
  ::setenv(peer::kPoseVariable, "soundcard", 1);
  ::setenv(peer::kValuesVariable, script.c_str(), 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));
  Next(static_cast<int>(batches.size()));
  // The calibration's answer comes after every batch the recorder posted before it.
  ASSERT_TRUE(Command(5328));
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsCalibrating() == 0; }));
  ASSERT_EQ(LogLine("batches"), "batches " + std::to_string(batches.size()));
  int lowest = 0, highest = 0;
  for (int f = 1; f < GraphPhonetogram::kCellCount; ++f) {
    const auto [low, high] = Cell(f);
    if (high == 0) continue;
    if (lowest == 0) lowest = f;
    highest = f;
    double soft = 0, loud = 0;
    torvi::test::SingerLevels(f, &soft, &loud);
    // Levels are truncated to whole dB; the voice wobbles by up to 0.8 dB.
    EXPECT_GE(low, soft - 2) << f << " Hz";
    EXPECT_LE(high, loud + 1) << f << " Hz";
  }
  // G2 (98 Hz) to G5 (784 Hz), within a semitone.
  EXPECT_NEAR(lowest, 98, 98 * 0.06);
  EXPECT_NEAR(highest, 784, 784 * 0.06);
  // Both contours are reached: at A3 (220 Hz) the soft phrases and the loud ones.
  double soft = 0, loud = 0;
  torvi::test::SingerLevels(220, &soft, &loud);
  EXPECT_LT(Cell(220).first, soft + 0.3 * (loud - soft));
  EXPECT_GT(Cell(220).second, soft + 0.7 * (loud - soft));
  ASSERT_TRUE(Command(5321));
}

TEST_F(PhonetogramSession, TheRegisterFollowsTheTargetAfterFourSeconds) {
  // The clock outlives the test's body: the program, ended in TearDown, still reads it.
  static std::uint32_t now;
  now = 100000;
  torvi::SetClockSource([] { return now; });
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));
  now += 4000;
  app_->RunIdlePasses(3);
  now += 1;
  app_->RunIdlePasses(3);
  // Target 220 Hz: the high register, once.
  ASSERT_TRUE(PumpUntil([&] { return !Settings().empty(); }));
  app_->RunIdlePasses(3);
  GraphLabelledCursor* marker = Engine()->GetMarker();
  marker->SetX(523);
  Engine()->OnCursorMoved(marker);
  EXPECT_EQ(Engine()->GetGraph()->GetTarget(), 523);
  app_->RunIdlePasses(3);
  ASSERT_TRUE(PumpUntil([&] { return Settings().size() >= 2; }));
  app_->RunIdlePasses(3);
  marker->SetX(440);
  Engine()->OnCursorMoved(marker);
  app_->RunIdlePasses(3);
  ASSERT_TRUE(PumpUntil([&] { return Settings().size() >= 3; }));
  // The calibration goes after the others: every setting sent before it has arrived.
  ASSERT_TRUE(Command(5328));
  ASSERT_TRUE(PumpUntil([&] { return Settings().size() >= 4; }));
  EXPECT_EQ(Settings(), (std::vector<std::string>{"setting 2 f0", "setting 4 f0", "setting 2 f0", "setting 5 f0"}));
}

// Before four seconds the register is asked for only once, at the recorder's first value.
TEST_F(PhonetogramSession, BeforeFourSecondsOnlyTheFirstValueAsksForTheRegister) {
  // The clock outlives the test's body: the program, ended in TearDown, still reads it.
  static std::uint32_t now;
  now = 100000;
  torvi::SetClockSource([] { return now; });
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Command(5320));
  ASSERT_TRUE(WaitForLogLine("start"));
  now += 4000;
  app_->RunIdlePasses(5);
  ASSERT_TRUE(Command(5328));
  ASSERT_TRUE(PumpUntil([&] { return Settings().size() >= 2; }));
  app_->RunIdlePasses(5);
  EXPECT_EQ(Sorted(Settings()), (std::vector<std::string>{"setting 2 f0", "setting 5 f0"}));
}

TEST_F(PhonetogramSession, PlayNoteAsksTheServerForASecondOfTriangle) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitForLogLine("serving"));
  ASSERT_TRUE(Command(5202));
  EXPECT_NE(Engine()->GetIgnoreUntil(), 0u);
  ASSERT_TRUE(WaitForLogLine("request")) << PeerLogText();
  // Window, samples, rate and first sample: 1000 ms at 22050 Hz, rising from 0.
  EXPECT_EQ(LogLine("request"), "request " + std::to_string(Engine()->GetMainWindowHandle()) + " 22050 22050 0");
  ASSERT_TRUE(PumpUntil([&] { return Engine()->GetIgnoreUntil() == 0; })) << "the server's stop ends the wait";
}

// The real sound-card recorder, its input a sustained vowel from the start of the session, read
// by ALSA's file plugin. The recorder's view posts the single values: the checks run once that
// view is part of the build.
class PhonetogramRealRecorder : public PhonetogramSession {
 protected:
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("TORVI_AUDIO_INPUT");
    PhonetogramSession::TearDown();
  }
  // A vowel of the singer at one F0, with silence after it.
  static std::vector<std::int16_t> Vowel(double f0, double voicedMs, double silenceAfterMs, std::uint32_t seed) {
    torvi::test::VoiceSettings settings = torvi::test::FemaleVoice();
    settings.sampleRate = 22050;
    settings.f0Hz = settings.f0EndHz = f0;
    settings.silenceBeforeMs = 0;
    settings.voicedMs = voicedMs;
    settings.silenceAfterMs = silenceAfterMs;
    settings.jitterPercent = 0.5;
    settings.shimmerPercent = 2;
    settings.hnrDb = 25;
    settings.seed = seed;
    return torvi::test::MakeSyntheticVoice(settings).speech;
  }
  // The program started with the recorder's input set to a sustained vowel; false when it cannot
  // run here.
  bool StartSinging(double f0, std::string* skipped) { return StartSinging(Vowel(f0, 20000, 0, 1), skipped); }
  // The same with the recorder's input set to the samples (22050 Hz).
  bool StartSinging(const std::vector<std::int16_t>& sung, std::string* skipped) {
    const std::string bin = BinFolder();
    if (bin.empty() || !torvi::io::Exists(bin + "/Tapiro")) {
      *skipped = "Tapiro is not built here";
      return false;
    }
#ifndef TORVI_TAPIRO_POSTS_VALUES
    *skipped = "Tapiro posts single values from its view, which is not built yet";
    return false;
#endif
    const std::string folder = Home() + "/tapiro-input";
    fs::create_directories(folder + "/alsa");
    {
      std::ofstream raw(folder + "/input.raw", std::ios::binary);
      raw.write(reinterpret_cast<const char*>(sung.data()), static_cast<std::streamsize>(sung.size() * 2));
      std::ofstream rc(folder + "/alsa/asoundrc");
      rc << "pcm.phonetogram_sample {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \"" << folder
         << "/input.raw\"\n  format \"raw\"\n}\n";
    }
    // The recorder is started by the program and takes its environment.
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("TORVI_AUDIO_INPUT", "phonetogram_sample", 1);
    LibRegistry registry("Kalimo");
    if (!registry.SetMachineString("PathApplications", bin.c_str()) || !registry.SetMachineString("AppRecorder", "Tapiro") ||
        !registry.SetMachineString("AppListener", "torvi_peer_hear_absent"))
      return false;
    // The recorder's settings dialog would wait for a user at start.
    if (!torvi::sys::Registry::Set(torvi::sys::RegistryHive::User, {"Software", "Torvi", "Tapiro", "Settings"},
                                   "HideRecSettings", torvi::sys::RegistryValue::Dword(1)))
      return false;
    return Start() && Command(5320);
  }
  std::string State() const {
    return "last intensity " + std::to_string(Engine()->GetLastIntensity()) + ", median count " +
           std::to_string(Engine()->GetMedianCount()) + ", trail " + std::to_string(Engine()->GetGraph()->GetTrail().size()) +
           ", error " + Engine()->GetErrorText();
  }
  // Frequencies of the cells that hold a level.
  std::vector<int> Cells() const {
    std::vector<int> cells;
    for (int f = 1; f < GraphPhonetogram::kCellCount; ++f)
      if (Cell(f).second != 0) cells.push_back(f);
    return cells;
  }
};

// A sustained A (220 Hz): its values build the profile at A, at the voice's level.
TEST_F(PhonetogramRealRecorder, TheSoundCardRecordersValuesBuildTheProfile) {
  std::string skipped;
  if (!StartSinging(220, &skipped)) {
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    FAIL() << "the program or its recorder could not be started";
  }
  const bool grew = PumpUntil([&] {
    app_->RunIdlePasses(1);
    return Cell(220).second > 0 && !Engine()->GetGraph()->GetTrail().empty();
  });
  const auto trail = Engine()->GetGraph()->GetTrail();
  ASSERT_TRUE(Command(5321));
  ASSERT_TRUE(grew) << "no point at 220 Hz; " << State();
  for (const auto& point : trail) EXPECT_NEAR(point.first, 220, 0.5) << "every point on the sung semitone";
  // Each F0 takes the level of its own block: the voice's, never the silence before it.
  for (const auto& point : trail) {
    EXPECT_GT(point.second, 40);
    EXPECT_LT(point.second, 110);
  }
  EXPECT_GT(Cell(220).first, 40);
  EXPECT_LT(Cell(220).second, 110);
}

// Separate notes, each sung at one level and ended by silence: every point of a note's cell
// pairs the note's F0 with the note's level, the block where the note ends included (its level
// with the silence in it read 4 to 6 dB low and became the cell's softest).
TEST_F(PhonetogramRealRecorder, EachNotesCellHoldsTheNotesLevelOnly) {
  std::vector<std::int16_t> sung;
  std::vector<int> cells;
  for (int n = 0; n < 10; ++n) {
    const double f0 = 110.0 * std::pow(2.0, n / 12.0);  // A2 to F#3, under the register's limit
    const std::vector<std::int16_t> note = Vowel(f0, 2500, 600, static_cast<std::uint32_t>(n + 1));
    sung.insert(sung.end(), note.begin(), note.end());
    cells.push_back(static_cast<int>(KalimoEnginePhonetogram::RoundToSemitone(static_cast<float>(f0))));
  }
  sung.resize(sung.size() + 22050 * 5, 0);
  std::string skipped;
  if (!StartSinging(sung, &skipped)) {
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    FAIL() << "the program or its recorder could not be started";
  }
  const bool sungAll = PumpUntil(
      [&] {
        app_->RunIdlePasses(1);
        return Cell(cells.back()).second > 0 && Engine()->GetGraph()->GetTrail().empty();
      },
      90000);
  ASSERT_TRUE(Command(5321));
  ASSERT_TRUE(sungAll) << "the last note never reached its cell; " << State();
  int reached = 0;
  for (int f : cells) {
    const auto [low, high] = Cell(f);
    if (high == 0) continue;
    ++reached;
    // The voice's level wobbles by a few tenths of a dB; levels are whole dB.
    EXPECT_LE(high - low, 2) << f << " Hz: " << low << " to " << high << " dB";
  }
  EXPECT_GE(reached, 8);
}

// A C4 (261.6 Hz) sung from the session's first moment, while the recorder still listens under
// its first register's limit of 250 Hz: the profile holds C4 and nothing an octave or more below.
TEST_F(PhonetogramRealRecorder, AToneAboveTheFirstRegisterFromTheStartIsStoredWhereItWasSung) {
  std::string skipped;
  if (!StartSinging(261.63, &skipped)) {
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    FAIL() << "the program or its recorder could not be started";
  }
  const std::uint32_t started = torvi::TickCountMs();
  // Past the four seconds after which the register would follow the target in any case.
  const bool sung = PumpUntil(
      [&] {
        app_->RunIdlePasses(1);
        return Cell(261).second > 0 && torvi::TickCountMs() - started > 6000;
      },
      60000);
  const std::vector<int> cells = Cells();
  ASSERT_TRUE(Command(5321));
  ASSERT_TRUE(sung) << "no point at 261 Hz; " << State();
  EXPECT_EQ(cells, std::vector<int>{261});
  EXPECT_EQ(Engine()->IsRegisterSent(), 1) << "the target (220 Hz) asked for the high register";
}

}  // namespace
