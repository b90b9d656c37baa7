// The recorder's window offscreen on the in-memory sound device: the gauge columns each channel
// set calls for, the F0 bars' range, the single values of values mode, the front-end settings,
// the settings dialog and its registry writes, and the end of a session.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "CCmdUI.h"
#include "CDialog.h"
#include "CDlgTapiroSettings.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTapiroApp.h"
#include "CTapiroDoc.h"
#include "CTapiroView.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "F0BarRange.h"
#include "FakeAudioBackend.h"
#include "FileIo.h"
#include "GraphBar.h"
#include "GraphText.h"
#include "GraphVUMeter.h"
#include "IpcTestSupport.h"
#include "LibRegistry.h"
#include "MciWaveIn.h"
#include "RegisteredMessages.h"
#include "ShiftLatch.h"
#include "SuiteFolders.h"
#include "TapiroTestSupport.h"
#include "UserMessage.h"

namespace {

namespace fs = std::filesystem;
using Gauge = CTapiroView::Gauge;
using torvi::test::kFrames;
using torvi::test::TapiroFixture;

// The rate is fixed at 22050 Hz, that of the recorder's input. Values are cut towards zero, so a
// peak may fall slightly short of the amplitude.
std::vector<std::int16_t> Sine(std::size_t frames, double hz, double amplitude) {
  std::vector<std::int16_t> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 22050.0));
  }
  return out;
}

// One channel set and the columns it calls for, from left to right; gauges and titles run in
// parallel.
struct PlanCase {
  std::vector<std::string> arguments;
  std::vector<Gauge> gauges;
  std::vector<std::string> titles;
  int cells;
};

// The second channel's columns stand in reverse order, so two full channels mirror each other with
// the level meters at the outer edges. With /f0egg the only F0 bar is channel 2's, although
// channel 1 has an F0 switch for the calibration.
TEST(TapiroView, EachChannelSetHasItsColumns) {
  TapiroFixture fixture;
  const PlanCase cases[] = {
      {{"wave", "f0", "int"},
       {Gauge::LevelMeter1, Gauge::IntensityBar1, Gauge::F0Bar1},
       {"Channel #1:Wave", "Intensity #1", "Fundamental frequency #1"},
       3},
      // F0 computed for the calibration only has no bar.
      {{"wave", "int"}, {Gauge::LevelMeter1, Gauge::IntensityBar1}, {"Channel #1:Wave", "Intensity #1"}, 2},
      {{"wave", "wav2", "f0", "int"},
       {Gauge::LevelMeter1, Gauge::IntensityBar1, Gauge::F0Bar1, Gauge::F0Bar2, Gauge::IntensityBar2, Gauge::LevelMeter2},
       {"Channel #1:Wave", "Intensity #1", "Fundamental frequency #1", "Fundamental frequency #2", "Intensity #2",
        "Channel #2:Wave"},
       6},
      {{"wave", "int", "glo", "/f0egg"},
       {Gauge::LevelMeter1, Gauge::IntensityBar1, Gauge::F0Bar2, Gauge::LevelMeter2},
       {"Channel #1:Wave", "Intensity #1", "Fundamental frequency #2", "Channel #2:E.G.G."},
       4},
      {{"glo"}, {Gauge::LevelMeter1}, {"Channel #1:Wave"}, 1},
      {{"oaf"}, {}, {}, 0},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " ... " + c.arguments.back());
    auto doc = fixture.MakeDoc(c.arguments);
    ASSERT_TRUE(doc->OnNewDocument());
    std::vector<Gauge> gauges;
    std::vector<std::string> titles;
    // The plan is worked out from the document alone, so this test needs no window.
    for (const CTapiroView::Column& column : CTapiroView::PlanColumns(*doc)) {
      gauges.push_back(column.gauge);
      titles.push_back(column.title);
    }
    EXPECT_EQ(gauges, c.gauges);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(CTapiroView::CellCount(*doc), c.cells);
  }
}

TEST(TapiroView, GaugeLevelsAreHeldToTheBar) {
  // A level is the value's share of the maximum on a scale of 32767, cut to a whole number: 60 of
  // 120 is 16383.5 and gives 16383. Values above the maximum stop at 32767, while negative ones,
  // NaN and a maximum of zero give 0.
  const struct {
    double value, maximum;
    short level;
  } cases[] = {
      {60.0, 120.0, 16383}, {120.0, 120.0, 32767}, {130.0, 120.0, 32767}, {-5.0, 120.0, 0},
      {250.0, 0.0, 0},      {NAN, 120.0, 0},        {0.0, 250.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CTapiroView::GaugeLevel(c.value, c.maximum), c.level) << c.value << " / " << c.maximum;
}

TEST(TapiroView, TheF0MaximumRisesWithTheVoiceAndFallsBackAfterThreeSeconds) {
  F0BarRange range;
  // Counts the calls for the register's limit, which shows when the range looks at it and not only
  // what it decides.
  int selected = 0;
  const auto medium = [&] {
    ++selected;
    return 250.0;
  };
  range.Set(250.0);
  EXPECT_FALSE(range.Follow(200.0, 1000, medium));
  // A raise goes to the next full hundred above the value: 260 gives 300. Reaching the maximum is
  // enough, so 300 against 300 gives 400 below.
  EXPECT_TRUE(range.Follow(260.0, 1000, medium));
  EXPECT_EQ(range.Maximum(), 300.0);
  // Still rising: the raise is taken again and its time with it.
  EXPECT_TRUE(range.Follow(300.0, 2500, medium));
  EXPECT_EQ(range.Maximum(), 400.0);
  // Below the register's limit, but not yet 3 s after the last raise.
  EXPECT_FALSE(range.Follow(200.0, 5500, medium));
  EXPECT_EQ(selected, 0);
  // Over 3 s, but the voice is above the register's limit: no fall.
  EXPECT_FALSE(range.Follow(260.0, 5501, medium));
  EXPECT_EQ(range.Maximum(), 400.0);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(range.Follow(240.0, 5600, medium));
  EXPECT_EQ(range.Maximum(), 250.0);
  // Once back, no further fall is pending.
  EXPECT_FALSE(range.Follow(100.0, 20000, medium));
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(F0BarRange::Raised(0.0), 100.0);
  EXPECT_EQ(F0BarRange::Raised(499.9), 500.0);
  // Across the clock's wrap.
  F0BarRange wrapped;
  wrapped.Set(250.0);
  wrapped.Follow(260.0, 0xFFFFF000u, medium);
  EXPECT_FALSE(wrapped.Follow(200.0, 0xFFFFF000u + 3000, medium));
  EXPECT_TRUE(wrapped.Follow(200.0, 0xFFFFF000u + 3001, medium));
}

// The application with its window, as the program runs it, on the in-memory sound device.
class TapiroWindow : public ::testing::Test {
 protected:
  // Messages are collected and answered with OK, so a test can check their text and nothing waits
  // for a user.
  void SetUp() override {
    fs::create_directories(torvi::sys::TemporaryFolder());
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return torvi::IDOK;
    });
  }
  void TearDown() override {
    // The application goes first, so a message given while it closes still reaches this fixture's
    // list and not the restored presenter.
    app_.reset();
    torvi::SetUserMessagePresenter(previous_);
  }
  // Replaces the application that a loop's previous case left, closing it before the new one
  // exists. A real-time switch given last gets the client window's handle appended, as in the
  // fixture's MakeDoc.
  void Start(std::vector<std::string> arguments) {
    if (!arguments.empty() && (arguments.back() == "/rtv" || arguments.back() == "/rtb")) {
      arguments.push_back(std::to_string(fixture_.Client()));
    }
    app_.reset();
    app_ = std::make_unique<CTapiroApp>();
    app_->SetArguments(std::move(arguments));
    ASSERT_TRUE(app_->InitInstance());
    // InitInstance has started the input, not the fixture's own Start, so buffers fed later must
    // be counted from this moment.
    fixture_.MarkStarted();
  }
  CTapiroView* View() const { return dynamic_cast<CTapiroView*>(app_->GetDocTemplate()->GetView()); }
  CTapiroDoc* Doc() const { return dynamic_cast<CTapiroDoc*>(app_->GetDocTemplate()->GetDocument()); }
  // In a poll message lParam carries the channel's code and wParam its value. The codes are
  // returned in the order of arrival.
  std::vector<FOURCC> PolledCodes() const {
    std::vector<FOURCC> codes;
    for (const auto& p : fixture_.Received()) {
      if (p.message == poll_) codes.push_back(static_cast<FOURCC>(p.lParam));
    }
    return codes;
  }
  int Broadcasts(const char* name) const { return fixture_.Count(torvi::sys::RegisterWindowMessage(name)); }

  // Declared before the application and the dialog driver, so it is destroyed after them and the
  // sound device and clock outlast their users.
  TapiroFixture fixture_;
  // Has no function of its own and so cancels the settings dialog at start, which lets Start
  // return.
  torvi::test::DialogDriver dialogs_;
  std::unique_ptr<CTapiroApp> app_;
  torvi::UserMessagePresenter previous_;
  std::vector<std::string> messages_;
  UINT poll_ = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
};

TEST_F(TapiroWindow, ThePageHoldsTitlesAboveGaugesAndTheMediumRegister) {
  Start({"wave", "f0", "int"});
  CTapiroView* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(dialogs_.Shown(), 1) << "the settings at start";
  // Row 0 of the grid holds the titles and row 1 the gauges, with matching cell numbers.
  const DisplayPage* grid = view->GetDisplayManager()->GetPageGrid(0);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetRowCount(), 2);
  ASSERT_EQ(grid->GetCellCount(1), 3);
  EXPECT_NE(dynamic_cast<GraphVUMeter*>(grid->GetGraph(1, 0)), nullptr);
  EXPECT_EQ(grid->GetGraph(1, 1), view->GetBar(Gauge::IntensityBar1));
  EXPECT_EQ(grid->GetGraph(1, 2), view->GetBar(Gauge::F0Bar1));
  auto* title = dynamic_cast<GraphText*>(grid->GetGraph(0, 2));
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->GetText(), "Fundamental frequency #1");
  EXPECT_EQ(view->GetCurrentRegister(), 1);
  EXPECT_EQ(view->GetF0Maximum(), 250.0);
  EXPECT_EQ(view->GetBar(Gauge::F0Bar1)->GetMaximum(), 250.0);
  EXPECT_EQ(view->GetBar(Gauge::IntensityBar1)->GetMaximum(), 120.0);
  // The register commands and their states.
  auto* frame = dynamic_cast<tapiro::CMainFrame*>(app_->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  // Sent through the frame, so the routing from the window down to the view is tested too. The
  // maximum goes from 250 to 500.
  EXPECT_TRUE(frame->OnCmdMsg(tapiro::kCmdRegisterHigh));
  EXPECT_EQ(view->GetF0Maximum(), 500.0);
  CCmdUI high(tapiro::kCmdRegisterHigh), start(tapiro::kCmdStart), stop(tapiro::kCmdStop);
  ASSERT_TRUE(frame->OnUpdateCmdUI(&high));
  EXPECT_TRUE(high.IsEnabled());
  EXPECT_EQ(high.GetCheck(), 1);
  // While idle Start is enabled and Stop is greyed and checked; during a recording the two change
  // places. The same objects are used for both rounds, so each update must set both states anew.
  ASSERT_TRUE(frame->OnUpdateCmdUI(&start) && frame->OnUpdateCmdUI(&stop));
  EXPECT_TRUE(start.IsEnabled());
  EXPECT_FALSE(stop.IsEnabled());
  EXPECT_EQ(stop.GetCheck(), 1);
  EXPECT_TRUE(frame->OnCmdMsg(tapiro::kCmdStart));
  EXPECT_TRUE(Doc()->IsRecording());
  ASSERT_TRUE(frame->OnUpdateCmdUI(&start) && frame->OnUpdateCmdUI(&stop));
  EXPECT_FALSE(start.IsEnabled());
  EXPECT_EQ(start.GetCheck(), 1);
  EXPECT_TRUE(stop.IsEnabled());
  Doc()->StopRecording();
}

// One idle pass posts one message for each value, in the order F0, intensity, peak, and the bars
// must show what was posted.
TEST_F(TapiroWindow, ValuesModePostsF0LevelAndPeakOnEachIdlePass) {
  fixture_.fake.SetCaptureSignal(Sine(40 * kFrames, 200.0, 8000.0));
  Start({"wave", "f0", "int", "/rtv"});
  CTapiroDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  fixture_.Feed(*doc, 6);
  // F0 and level are computed by worker threads, so having fed the buffers does not mean that the
  // values are there yet.
  ASSERT_TRUE(torvi::test::WaitFor([&] { return doc->GetF0(1) > 0.0 && doc->GetLevel(1) > 0.0; }));
  const double f0 = doc->GetF0(1), level = doc->GetLevel(1);
  const int peak = doc->GetPeak(1);
  EXPECT_NEAR(peak, 8000, 5);
  View()->OnIdle();
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return PolledCodes().size() >= 3; }));
  // The exact comparison also shows that a single pass posted nothing twice.
  EXPECT_EQ(PolledCodes(), (std::vector<FOURCC>{FourCC("f0  "), FourCC("int "), FourCC("wave")}));
  std::vector<WPARAM> words;
  for (const auto& p : fixture_.Received()) {
    if (p.message == poll_) words.push_back(p.wParam);
  }
  // The workers may still be at a later block of the same tone: its values differ only a little.
  EXPECT_NEAR(static_cast<short>(words[0]), f0 * 10, f0 * 10 * 0.01) << f0;
  EXPECT_NEAR(static_cast<short>(words[1]), level * 100, 30) << level;
  EXPECT_EQ(static_cast<int>(words[2]), peak);
  // The bars show the same values against their maxima.
  EXPECT_NEAR(View()->GetBar(Gauge::IntensityBar1)->GetLevel(), CTapiroView::GaugeLevel(level, 120.0), 100);
  EXPECT_NEAR(View()->GetBar(Gauge::F0Bar1)->GetLevel(), CTapiroView::GaugeLevel(f0, View()->GetF0Maximum()), 300);
  EXPECT_NEAR(f0, 200.0, 4.0);
  // Shift since the last pass shows the bars' values, and again hides them.
  EXPECT_FALSE(View()->GetBar(Gauge::F0Bar1)->IsValueShown());
  // The press is remembered until the next idle pass, which toggles the values and uses it up; the
  // pass after that changes nothing.
  torvi::ui::NoteShiftPressed();
  View()->OnIdle();
  EXPECT_TRUE(View()->GetBar(Gauge::F0Bar1)->IsValueShown());
  EXPECT_TRUE(View()->GetBar(Gauge::IntensityBar1)->IsValueShown());
  View()->OnIdle();
  EXPECT_TRUE(View()->GetBar(Gauge::F0Bar1)->IsValueShown()) << "one press, one toggle";
}

TEST_F(TapiroWindow, HardwareSettingsSelectTheRegisterOrCalibrate) {
  Start({"wave", "f0", "int"});
  CTapiroView* view = View();
  // The rows build on each other. Options 0 and 4 select a register, and 5 starts the calibration
  // and leaves register 4 as it was. Another code, or an option of 6 or -1, changes nothing.
  const struct {
    const char* code;
    int option;
    bool applied;
    int registerAfter;
    bool calibrating;
  } cases[] = {
      {"f0  ", 0, true, 0, false},  {"f0  ", 4, true, 4, false}, {"oaf ", 2, false, 4, false},
      {"f0  ", 6, false, 4, false}, {"f0  ", -1, false, 4, false}, {"f0  ", 5, true, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + std::to_string(c.option));
    // An accepted setting rebuilds the page exactly once and a refused one not at all. A rebuild
    // makes new gauges, so bars are asked for again and no pointer is kept across the call.
    const int builds = view->GetPageBuilds();
    view->OnHardwareSetting(MakeFourCC(c.code[0], c.code[1], c.code[2], c.code[3]), c.option);
    EXPECT_EQ(view->GetPageBuilds(), builds + (c.applied ? 1 : 0));
    EXPECT_EQ(view->GetCurrentRegister(), c.registerAfter);
    EXPECT_EQ(Doc()->IsCalibrating() != FALSE, c.calibrating);
    ASSERT_NE(view->GetBar(Gauge::F0Bar1), nullptr) << "the rebuilt page has its gauges";
  }
  EXPECT_EQ(view->GetBar(Gauge::F0Bar1)->GetMaximum(), 2000.0);
}

// Three rounds with one application: refused entries that end in a cancel, accepted entries, and
// entries the machine hive cannot take. Later rounds rely on the values of earlier ones.
TEST_F(TapiroWindow, TheSettingsDialogRefusesOutOfRangeValuesAndWritesTheMachineHive) {
  Start({"wave", "int"});
  CTapiroDoc* doc = Doc();
  LibRegistry* registry = doc->GetRegistry();
  // Out of range: the dialog stays open.
  const struct {
    int control;
    const char* text;
  } refused[] = {{CDlgTapiroSettings::kBuzzerFreq, "40"},   {CDlgTapiroSettings::kBuzzerFreq, "5001"},
                 {CDlgTapiroSettings::kBuzzerdB, "49"},     {CDlgTapiroSettings::kBuzzerdB, "101"},
                 {CDlgTapiroSettings::kInputGain, "-60.5"}, {CDlgTapiroSettings::kInputGain, "61"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    bool stayed = false;
    // Takes the place of the fixture's cancelling driver for this pass of the loop only.
    torvi::test::DialogDriver driver([&](CDialog& dialog) {
      dialog.SetDlgItemText(r.control, r.text);
      dialog.ClickDlgButton(IDOK);
      // A result of 0 means that OK has not ended the dialog.
      stayed = dialog.GetResult() == 0;
      // The refused dialog is still open, so the test has to end it before OnCommand can return.
      dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(View()->OnCommand(tapiro::kCmdProperties, 0));
    EXPECT_TRUE(stayed);
  }
  EXPECT_EQ(doc->GetBuzzerFreq(), registry->GetMachineInt("BuzzerFreq", 2300)) << "cancel changes nothing";
  // One message for each of the six refused entries; the cancels add none.
  EXPECT_EQ(messages_.size(), std::size(refused)) << "each refusal says why";
  messages_.clear();

  const auto fill = [](CDialog& dialog) {
    EXPECT_EQ(dialog.GetDlgItemText(CDlgTapiroSettings::kNeverShow), "Never show at startup");
    dialog.SetDlgItemText(CDlgTapiroSettings::kBuzzerFreq, "1000");
    dialog.SetDlgItemText(CDlgTapiroSettings::kBuzzerdB, "90");
    dialog.SetDlgItemText(CDlgTapiroSettings::kInputGain, "3.5");
    dialog.CheckDlgButton(CDlgTapiroSettings::kNeverShow, BST_CHECKED);
    dialog.ClickDlgButton(IDOK);
  };
  {
    torvi::test::DialogDriver driver(fill);
    EXPECT_TRUE(View()->OnCommand(tapiro::kCmdProperties, 0));
  }
  EXPECT_EQ(doc->GetBuzzerFreq(), 1000);
  EXPECT_EQ(doc->GetBuzzerdB(), 90);
  EXPECT_DOUBLE_EQ(doc->GetInputGain(), 3.5);
  // The buzzer and gain settings belong to the machine and go to its hive, the gain as text with
  // six decimals. Hiding the dialog is stored in the profile instead.
  EXPECT_EQ(registry->GetMachineInt("BuzzerFreq", 0), 1000);
  EXPECT_EQ(registry->GetMachineInt("BuzzerdB", 0), 90);
  EXPECT_STREQ(registry->GetMachineString("InputGain", ""), "3.500000");
  EXPECT_EQ(registry->GetProfileInt("HideRecSettings", 0), 1);
  EXPECT_TRUE(messages_.empty());

  // Without the rights for the machine hive: string 130, and the values hold for the session.
  {
    torvi::io::Faults faults;
    // Only paths with "machine" in them fail, so the rest of the program goes on working during
    // this round.
    faults.pathContains = "machine";
    faults.failCreate = true;
    torvi::io::ScopedFaults scoped(faults);
    torvi::test::DialogDriver driver([](CDialog& dialog) {
      dialog.SetDlgItemText(CDlgTapiroSettings::kBuzzerFreq, "2000");
      dialog.ClickDlgButton(IDOK);
    });
    EXPECT_TRUE(View()->OnCommand(tapiro::kCmdProperties, 0));
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Data not saved in registry. Needs administrator rights.");
  EXPECT_EQ(doc->GetBuzzerFreq(), 2000);
  // The hive keeps the 1000 of the round before while the document already works with 2000.
  EXPECT_EQ(registry->GetMachineInt("BuzzerFreq", 0), 1000);
  // The registry outlasts this test. Left as it is, the hide setting would keep the dialog away
  // from the test that expects to see it once at start.
  registry->SetMachineInt("BuzzerFreq", 2300);
  registry->SetMachineInt("BuzzerdB", 85);
  registry->SetMachineString("InputGain", "");
  registry->WriteProfileInt("HideRecSettings", 0);
}

TEST_F(TapiroWindow, AStoppedRecordingIsDeliveredOnce) {
  fixture_.fake.SetCaptureSignal(Sine(40 * kFrames, 200.0, 8000.0));
  Start({"wave", "f0", "int"});
  CTapiroDoc* doc = Doc();
  ASSERT_TRUE(View()->OnCommand(tapiro::kCmdStart, 0));
  fixture_.Feed(*doc, 8);
  EXPECT_TRUE(View()->OnCommand(tapiro::kCmdStop, 0));
  EXPECT_FALSE(doc->IsRecording());
  EXPECT_TRUE(View()->HasToldEnd());
  // The session ends with the stop itself, and the quit code 0 stands for success.
  EXPECT_EQ(app_->GetQuitCode(), 0);
  const std::string temp = torvi::sys::TemporaryFolder() + "/";
  DataSignal wave((temp + "record.wa1").c_str());
  // All eight buffers fed before the stop must be in the file: 8 x 1500 = 12000 samples.
  EXPECT_EQ(wave.GetSampleCount(), 8u * kFrames);
  EXPECT_TRUE(fs::exists(temp + "record.f0") && fs::exists(temp + "record.int"));
  app_.reset();
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return Broadcasts("UVOEOA") == 1; }));
  // The wait above ends at the first broadcast. Only after the marker has passed through the queue
  // can the checks rule out a second one, or an abort on closing.
  ASSERT_TRUE(fixture_.AllDelivered());
  EXPECT_EQ(Broadcasts("UVOEOA"), 1);
  EXPECT_EQ(Broadcasts("UVOABORTACQ"), 0);
}

// A Stop read before the first buffer: no file is written, and none passes for the take.
TEST_F(TapiroWindow, AStopBeforeAnySampleSaysNothingWasRecordedAndAborts) {
  fixture_.fake.SetCaptureSignal(Sine(40 * kFrames, 200.0, 8000.0));
  Start({"wave", "f0", "int"});
  ASSERT_TRUE(View()->OnCommand(tapiro::kCmdStart, 0));
  // The clock has not moved since the start, so no buffer is complete and the take is empty.
  EXPECT_TRUE(View()->OnCommand(tapiro::kCmdStop, 0));
  ASSERT_EQ(messages_.size(), 1u);
  // Only the beginning of the text is fixed, by a match at position 0.
  EXPECT_EQ(messages_[0].rfind("Nothing was recorded", 0), 0u) << messages_[0];
  EXPECT_TRUE(View()->HasToldEnd());
  const std::string temp = torvi::sys::TemporaryFolder() + "/";
  for (const char* name : {"record.wa1", "record.f0", "record.int"}) EXPECT_FALSE(fs::exists(temp + name)) << name;
  app_.reset();
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return Broadcasts("UVOABORTACQ") == 1; }));
  // Everything posted is in after this, so the counts are final: one abort and no end of
  // acquisition.
  ASSERT_TRUE(fixture_.AllDelivered());
  EXPECT_EQ(Broadcasts("UVOABORTACQ"), 1);
  EXPECT_EQ(Broadcasts("UVOEOA"), 0);
}

TEST_F(TapiroWindow, AFailedSaveKeepsTheWorkFilesAndAbortsOnce) {
  fixture_.fake.SetCaptureSignal(Sine(40 * kFrames, 200.0, 8000.0));
  Start({"wave", "f0", "int"});
  CTapiroDoc* doc = Doc();
  ASSERT_TRUE(View()->OnCommand(tapiro::kCmdStart, 0));
  fixture_.Feed(*doc, 4);
  {
    torvi::io::Faults faults;
    // Matches the signal files but not ~uvorec0.raw. The fault also starts only after the four
    // buffers are in, so the take itself is complete.
    faults.pathContains = "record.";
    faults.writeLimit = 0;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_TRUE(View()->OnCommand(tapiro::kCmdStop, 0));
  }
  ASSERT_EQ(messages_.size(), 1u);
  // The message names each file that failed, in the order of writing, and the work file that still
  // holds the samples.
  EXPECT_NE(messages_[0].find("record.wa1, record.f0, record.int"), std::string::npos) << messages_[0];
  EXPECT_NE(messages_[0].find("~uvorec0.raw"), std::string::npos) << messages_[0];
  // Four buffers of 1500 samples, so nothing of the take was lost with the failed save.
  EXPECT_EQ(torvi::test::ReadRaw(torvi::sys::TemporaryFolder() + "/~uvorec0.raw").size(), 4u * kFrames);
  app_.reset();
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return Broadcasts("UVOABORTACQ") == 1; }));
  ASSERT_TRUE(fixture_.AllDelivered());
  EXPECT_EQ(Broadcasts("UVOABORTACQ"), 1);
  EXPECT_EQ(Broadcasts("UVOEOA"), 0);
}

// Both faults end the recording from inside, without a Stop command. The document stops at once,
// and the view tells the user on its next idle pass.
TEST_F(TapiroWindow, ARecordingStoppedByAFaultSaysWhyAndAborts) {
  const struct {
    const char* name;
    bool lostInput;
    const char* why;
  } cases[] = {{"the work file cannot be written", false, "cannot write"}, {"the input is lost", true, "input was lost"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    // The fixture outlives the cases and its log keeps growing, so each case counts from here.
    const int before = Broadcasts("UVOABORTACQ");
    fixture_.fake.SetCaptureSignal(Sine(40 * kFrames, 200.0, 8000.0));
    torvi::audio::FakeAudioBackend::Faults device;
    if (c.lostInput) device.lostAtRead = 3;
    fixture_.fake.SetFaults(device);
    Start({"wave", "f0"});
    ASSERT_TRUE(View()->OnCommand(tapiro::kCmdStart, 0));
    if (c.lostInput) {
      fixture_.Advance(*Doc(), 3);
      fixture_.Step(1000);
      // The error arises on the input's side, so the test waits for it before it lets the document
      // look.
      ASSERT_TRUE(torvi::test::WaitFor([&] { return !Doc()->GetWaveIn()->DeviceError().empty(); }));
      Doc()->OnInputData();
    } else {
      torvi::io::Faults faults;
      faults.pathContains = "~uvorec";
      // One buffer of one channel takes 1500 samples of two bytes, 3000 bytes, so three buffers
      // are more than enough to run into the limit.
      faults.writeLimit = 3000;
      torvi::io::ScopedFaults scoped(faults);
      fixture_.Feed(*Doc(), 3);
    }
    EXPECT_FALSE(Doc()->IsRecording());
    View()->OnIdle();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(c.why), std::string::npos) << messages_[0];
    EXPECT_NE(messages_[0].find("~uvorec0.raw"), std::string::npos) << messages_[0];
    EXPECT_TRUE(View()->HasToldEnd());
    // A second pass must not repeat the message, as idle passes go on until the window closes.
    View()->OnIdle();
    EXPECT_EQ(messages_.size(), 1u) << "said once";
    app_.reset();
    ASSERT_TRUE(torvi::test::PumpUntil([&] { return Broadcasts("UVOABORTACQ") == before + 1; }));
    ASSERT_TRUE(fixture_.AllDelivered());
    EXPECT_EQ(Broadcasts("UVOABORTACQ"), before + 1);
    // The device belongs to the fixture and would carry its fault into whatever uses it next.
    fixture_.fake.SetFaults({});
  }
  EXPECT_EQ(Broadcasts("UVOEOA"), 0);
}

// The loss does not stop the recording; it is only shown in the pane, where further idle passes
// must not replace it with the usual text.
TEST_F(TapiroWindow, LostInputStaysInTheMessagePaneUntilTheNextStart) {
  fixture_.fake.SetCaptureSignal(Sine(100 * kFrames, 200.0, 8000.0));
  Start({"wave", "f0"});
  CFrameWnd* frame = app_->m_pMainWnd;
  ASSERT_TRUE(View()->OnCommand(tapiro::kCmdStart, 0));
  fixture_.Advance(*Doc(), 1);
  // The user-interface thread stalls for 60 buffers: the ring of 50 overflows.
  fixture_.Advance(*Doc(), 60, false);
  // Of the 60 buffers not read the ring keeps 50, so at least 10 are lost, or 15000 frames. The
  // input counts them itself, hence the wait before reading.
  ASSERT_TRUE(torvi::test::WaitFor([&] { return Doc()->GetWaveIn()->LostFrames() >= 10u * kFrames; }));
  Doc()->OnInputData();
  ASSERT_GT(Doc()->GetLostFrames(), 0u);
  View()->OnIdle();
  EXPECT_NE(frame->GetPaneText(0).find("Input lost while recording"), std::string::npos) << frame->GetPaneText(0);
  View()->OnIdle();
  EXPECT_NE(frame->GetPaneText(0).find("Input lost while recording"), std::string::npos);
  // A new recording clears it.
  Doc()->StopRecording();
  // Starting again resets the count of lost frames, and the next idle pass brings the pane back to
  // "Ready".
  Doc()->StartRecording();
  View()->OnIdle();
  EXPECT_EQ(frame->GetPaneText(0), "Ready");
  Doc()->StopRecording();
}

// A program that gave a command line learns of the abort, whether or not a recording was running
// or even possible. Without arguments nobody is waiting, so nothing is sent.
TEST_F(TapiroWindow, ClosingWithoutARecordingAborts) {
  const struct {
    std::vector<std::string> arguments;
    bool recording;
    int aborts;
  } cases[] = {
      {{"wave", "f0"}, false, 1},
      {{"wave", "f0"}, true, 1},   // closed during a recording
      {{"oaf"}, false, 1},         // nothing it can record
      {{}, false, 0},              // started by hand
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.arguments.size()) + (c.recording ? " recording" : ""));
    const int before = Broadcasts("UVOABORTACQ");
    Start(c.arguments);
    if (c.recording) View()->OnCommand(tapiro::kCmdStart, 0);
    // Closing is what sends the abort, so the application must be gone before the messages are
    // counted.
    app_.reset();
    ASSERT_TRUE(fixture_.AllDelivered());
    // Compared as a difference, because the log runs on through all four rows.
    EXPECT_EQ(Broadcasts("UVOABORTACQ") - before, c.aborts);
  }
  EXPECT_EQ(Broadcasts("UVOEOA"), 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back().rfind("Cannot open multimedia system", 0), 0u) << messages_.back();
}

}  // namespace
