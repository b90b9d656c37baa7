// The EGG program's engine in its application, driven offscreen on generated recordings (speech
// with pauses, its intensity and a piecewise-linear EGG on the same cycles): the F0 step when a
// document opens, the closed quotient kept in the document, the automatic zone, the results of
// the zone against the recording's truth, the document keys, menus and the delayed steps (virtual
// clock).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMenu.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "DlgWarningEggPhase.h"
#include "EggRecording.h"
#include "EngineCommands.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphEggTicked.h"
#include "GraphZone.h"
#include "DlgPropCQ.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoDlgSettingsDistrib.h"
#include "KalimoEngineGlottra.h"
#include "LibRegistry.h"
#include "ProgramEngineTest.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;

namespace {

using torvi::test::EggRecording;

// The static recording is generated at the first call and then shared by const reference, so the
// tests that use it check against one and the same truth. A test that needs other pauses or
// another rate builds its own recording instead.
const EggRecording& Sample() {
  static const EggRecording recording = torvi::test::MakeEggRecording(torvi::test::EggSampleLayout());
  return recording;
}

// Runs the program with scripted input. Message boxes are recorded and answered from answer_,
// modal dialogs are cancelled, and time is now_, which moves only when a test adds to it. A
// delayed step therefore needs two things from a test: now_ advanced past the delay, then idle
// passes to let the engine notice.
class GlottraEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  GlottraEngineTest() : ProgramEngineTest("Glottra") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    // The test's own home: no playback server of the suite starts for the program.
    ASSERT_TRUE(torvi::test::RegisterEmptyApplicationsFolder());
    // The answer is read when the question comes up, so a test can change answer_ between two
    // commands and need not install a new handler.
    AnswerMessages([this](const torvi::UserMessage& message) {
      questions_.push_back(message.text);
      captions_.push_back(message.caption);
      return answer_;
    });
    // Every modal dialog is cancelled at once, since nobody is there to close it; only the phase
    // reminder is counted. The hook that was installed before is kept so that TearDown can put it
    // back.
    previousHook_ = CDialog::SetModalHook([this](CDialog& dialog) {
      if (dialog.GetTemplateId() == CDlgWarningEggPhase::IDD) ++phaseShown_;
      dialog.ClickDlgButton(torvi::IDCANCEL);
    });
    torvi::SetClockSource([this] { return now_; });
  }
  void TearDown() override {
    // The base class tears down while the virtual clock and the dialog hook are still installed.
    // Both lambdas capture this, so they must be gone before the fixture is destroyed.
    ProgramEngineTest::TearDown();
    // The flag is static and outlives the test. An ASSERT that fails in the printing case leaves
    // the loop before its own reset, and the flag would carry over into the next test.
    KalimoEngine::SetUnattended(false);
    torvi::SetClockSource(nullptr);
    CDialog::SetModalHook(previousHook_);
  }
  // Null when no engine is running or when it is of another class. The pointer belongs to the
  // running application, so it is fetched again after each Start.
  KalimoEngineGlottra* Engine() const { return dynamic_cast<KalimoEngineGlottra*>(KalimoEngine::Get()); }
  // Gives pending steps a chance to run without moving the clock; a step whose delay has not
  // passed stays pending.
  void Idle() { app_->RunIdlePasses(5); }
  // Reads the value column, column 1. A missing table gives an empty text instead of a crash.
  static std::string Cell(GraphArray* table, int row) { return table != nullptr ? table->GetCell(row, 1) : ""; }

  torvi::test::ScopedTorviHome home_;
  CDialog::ModalHook previousHook_;
  std::vector<std::string> questions_, captions_;
  // A test that expects a recomputation must set IDYES itself.
  int answer_ = torvi::IDNO;
  int phaseShown_ = 0;
  std::uint32_t now_ = 100000;
};

constexpr const char* kQuestion = "Do you want to compute F0 again ?";

// Opens one recording with different F0 files and checks which of three things happens: F0 is
// computed without asking, asked about, or kept. What decides is the source code a + 2 b. Codes 2
// and 3 have the second bit set and count as F0 from the EGG, so they are kept silently. Code 1
// brings the question, unless the program runs unattended, in which case the F0 is kept.
TEST_F(GlottraEngineTest, OpeningAskedForF0OnlyWhenItDidNotComeFromTheEgg) {
  struct Case {
    const char* what;
    bool withF0;
    int a, b;        // F0 source code a + 2 b
    int answer;
    bool printing;
    int questions;   // F0 questions asked
    bool recomputed; // F0 computed from the EGG
  };
  const Case cases[] = {
      {"no F0", false, 0, 0, torvi::IDYES, false, 0, true},
      {"F0 from the EGG", true, 1, 1, torvi::IDYES, false, 0, false},
      {"F0 with bit 2 alone", true, 0, 1, torvi::IDYES, false, 0, false},
      {"F0 of the speech, Yes", true, 1, 0, torvi::IDYES, false, 1, true},
      {"F0 of the speech, No", true, 1, 0, torvi::IDNO, false, 1, false},
      {"F0 of the speech, printing", true, 1, 0, torvi::IDYES, true, 0, false},
  };
  const EggRecording& r = Sample();
  int take = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own stem. With a shared one, the case without F0 could find an F0 file
    // written by another case.
    const std::string stem = Path("take" + std::to_string(take++));
    ASSERT_TRUE(torvi::test::WriteEggRecording(r, stem, c.withF0, c.a, c.b));
    questions_.clear();
    phaseShown_ = 0;
    answer_ = c.answer;
    // Must be set before Start, because the phase reminder and the F0 question both come up while
    // the document opens.
    KalimoEngine::SetUnattended(c.printing);
    ASSERT_TRUE(Start({stem + ".wa1"}));
    KalimoEngineGlottra* engine = Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(phaseShown_, c.printing ? 0 : 1) << "the phase reminder at start-up";
    EXPECT_EQ(static_cast<int>(questions_.size()), c.questions);
    if (!questions_.empty()) {
      EXPECT_EQ(questions_[0], kQuestion);
      EXPECT_EQ(captions_[0], "EGG Assessment");
    }
    EXPECT_EQ(engine->GetF0ComputeCount(), c.recomputed ? 1 : 0);
    ASSERT_NE(engine->GetF0(), nullptr);
    EXPECT_TRUE(engine->HasJitter());
    if (c.recomputed) {
      // F0 computed from the EGG carries both bits, 1 + 2 * 1 = 3.
      EXPECT_EQ(engine->GetF0()->GetPitchSource(), 3);
    } else {
      // The recorded periods are the document's.
      ASSERT_EQ(engine->GetPeriods().size(), r.periods.size());
      // Compared byte by byte, so the periods must come through the file without any rounding. The
      // sizes are asserted first, which keeps memcmp within both arrays.
      EXPECT_EQ(std::memcmp(engine->GetPeriods().data(), r.periods.data(), r.periods.size() * sizeof(PitchPeriod)), 0);
      EXPECT_EQ(engine->GetF0()->GetPitchSource(), c.a + 2 * c.b);
    }
    // The closed quotient of every cycle, its signal and the ticks on the EGG.
    EXPECT_EQ(engine->GetClosedQuotientCount(), 1);
    ASSERT_NE(engine->GetClosedQuotient(), nullptr);
    ASSERT_NE(engine->GetEggGraph(), nullptr);
    EXPECT_EQ(engine->GetEggGraph()->GetTickCount(), static_cast<int>(engine->GetCycles().size()));
    ASSERT_NE(engine->GetRowGraph(3), nullptr);
    ASSERT_NE(engine->GetRowGraph(4), nullptr);
    // Closes this case's application before the next Start. The engine pointer is not used past
    // this point.
    app_.reset();
    KalimoEngine::SetUnattended(false);
  }
}

// Follows computed values through a save and a reopening. The first run computes F0 and the closed
// quotient and saves them, the second must read them back without computing, and the F0 command
// then replaces both.
TEST_F(GlottraEngineTest, SavedClosedQuotientReopensWithoutRecomputationUntilF0IsComputedAgain) {
  const EggRecording& r = Sample();
  ASSERT_TRUE(torvi::test::WriteEggRecording(r, Path("take"), false));
  ASSERT_TRUE(Start({Path("take.wa1")}));
  // A copy, because the engine and its cycles go with the application before the comparison is
  // made. The zone's position and width are kept as plain numbers for the same reason.
  const std::vector<EggCycle> cycles = Engine()->GetCycles();
  ASSERT_GT(cycles.size(), 200u);
  GraphZone* zone = Engine()->GetZone();
  ASSERT_NE(zone, nullptr);
  const float start = zone->GetX(), width = zone->GetWidth();
  Idle();
  EXPECT_TRUE(Document()->IsModified()) << "F0 and the closed quotient were computed";
  ASSERT_TRUE(Document()->OnSaveDocument(Path("take.kul").c_str()));
  EXPECT_TRUE(fs::exists(Path("take.cq")));
  EXPECT_TRUE(fs::exists(Path("take.f0")));
  app_.reset();

  questions_.clear();
  ASSERT_TRUE(Start({Path("take.kul")}));
  KalimoEngineGlottra* engine = Engine();
  EXPECT_TRUE(questions_.empty()) << "F0 came from the EGG";
  EXPECT_EQ(engine->GetF0ComputeCount(), 0);
  EXPECT_EQ(engine->GetClosedQuotientCount(), 0);
  ASSERT_EQ(engine->GetCycles().size(), cycles.size());
  // Equal bytes show that the cycles come from the saved file; the count of zero above shows that
  // they were not computed a second time.
  EXPECT_EQ(std::memcmp(engine->GetCycles().data(), cycles.data(), cycles.size() * sizeof(EggCycle)), 0);
  ASSERT_NE(engine->GetEggGraph(), nullptr);
  EXPECT_EQ(engine->GetEggGraph()->GetTickCount(), static_cast<int>(cycles.size()));
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), start);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), width);
  // The bounds are those the detector found, yet a zone read from a document counts as a manual
  // one.
  EXPECT_FALSE(engine->IsAutomaticZone());
  Idle();
  // Reopening computes nothing, so it must not leave the document asking to be saved, not even
  // after the idle passes.
  EXPECT_FALSE(Document()->IsModified());

  // 5204: asked, and only Yes recomputes both.
  answer_ = torvi::IDNO;
  // The argument is the command's offset from 5200, so 4 stands for 5204.
  engine->OnProgramCommand(4);
  EXPECT_EQ(engine->GetF0ComputeCount(), 0);
  answer_ = torvi::IDYES;
  engine->OnProgramCommand(4);
  // One question for the refused command and one for the accepted one.
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(engine->GetF0ComputeCount(), 1);
  EXPECT_EQ(engine->GetClosedQuotientCount(), 1);
  EXPECT_EQ(engine->GetF0()->GetPitchSource(), 3);
  ASSERT_NE(engine->GetRowGraph(3), nullptr);
  ASSERT_NE(engine->GetRowGraph(4), nullptr);
  EXPECT_NE(engine->GetResultsStamp(), 0u);
  EXPECT_TRUE(Document()->IsModified());
  // The five are the wave, the intensity, the EGG, F0 and the closed quotient. Adding the new pair
  // beside the old one would give seven.
  EXPECT_EQ(engine->GetSignalCount(), 5) << "the old F0 and closed quotient were replaced, not added";
}

struct ZoneCase {
  const char* what;
  // The pauses before, between and after the two phonations. A zero at either end makes the speech
  // touch that end of the recording.
  std::vector<double> pausesMs;
  int sampleRate;
};

// Checks the detected zone for pauses at both ends, at one end only, and for a rate the detector
// refuses. It then moves the zone by hand and asks for the automatic one again.
TEST_F(GlottraEngineTest, AutomaticZoneLiesBetweenTheOuterPauses) {
  const ZoneCase cases[] = {
      {"pauses around", {400, 300, 450}, 44100},
      {"speech at the start", {0, 300, 450}, 44100},
      {"speech at the end", {400, 300, 0}, 44100},
      {"rate below 100 Hz", {400, 300, 450}, 80},
  };
  int take = 0;
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    torvi::test::SpeechLayout layout = torvi::test::EggSampleLayout();
    layout.pausesMs = c.pausesMs;
    layout.sampleRate = c.sampleRate;
    // The rate is held both by the layout and by each phonation, and the two must agree.
    for (auto& p : layout.phonations) p.sampleRate = c.sampleRate;
    const EggRecording r = torvi::test::MakeEggRecording(layout);
    const std::string stem = Path("zone" + std::to_string(take++));
    ASSERT_TRUE(torvi::test::WriteEggRecording(r, stem, true));
    ASSERT_TRUE(Start({stem + ".wa1"}));
    KalimoEngineGlottra* engine = Engine();
    const float duration = engine->GetWave()->GetDuration();
    GraphZone* zone = engine->GetZone();
    if (c.sampleRate < 100) {
      // The detector refuses the rate: no zone, nothing changed, not even the automatic flag.
      EXPECT_EQ(zone, nullptr);
      EXPECT_FALSE(engine->IsAutomaticZone());
      // The reset at the end of the loop is skipped by continue, so the application is closed
      // here.
      app_.reset();
      continue;
    }
    EXPECT_TRUE(engine->IsAutomaticZone());
    ASSERT_NE(zone, nullptr);
    const double first = r.speech.phonations.front().startMs, last = r.speech.phonations.back().endMs;
    // Without a pause in front the zone starts at exactly 10 ms, not at 0. With the 400 ms pause
    // it must start within 40 ms of the first phonation; the second check there rules out the 10
    // ms fallback.
    if (c.pausesMs.front() == 0) {
      EXPECT_FLOAT_EQ(zone->GetX(), 10);
    } else {
      EXPECT_NEAR(zone->GetX(), first, 40);
      EXPECT_GT(zone->GetX(), 10);
    }
    const float end = zone->GetX() + zone->GetWidth();
    // Speech that runs to the end leaves the zone's end inside the last 80 ms, but short of the
    // full duration.
    if (c.pausesMs.back() == 0) {
      EXPECT_LT(end, duration);
      EXPECT_GT(end, duration - 80);
    } else {
      EXPECT_NEAR(end, last, 40);
    }
    float a = 0, b = 0;
    // The second bound is an end time, not a width, so it is compared with the position plus the
    // width.
    engine->GetAutomaticBounds(&a, &b);
    EXPECT_FLOAT_EQ(a, zone->GetX());
    EXPECT_FLOAT_EQ(b, end);
    // A manual zone is replaced by the stored automatic bounds, without detecting again.
    zone->SetX(zone->GetX() + 100);
    // SetX only changes the graph's zone. It is this call that tells the engine of the move and
    // turns the automatic flag off.
    engine->OnCursorMoved(zone);
    EXPECT_FALSE(engine->IsAutomaticZone());
    // Offset 0 stands for command 5200, the automatic zone. The zone is then read from the engine
    // again instead of through the earlier pointer.
    engine->OnProgramCommand(0);
    ASSERT_NE(engine->GetZone(), nullptr);
    EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), a);
    EXPECT_TRUE(engine->IsAutomaticZone());
    app_.reset();
  }
}

// Takes one document through three zones: the automatic one, one without any cycle, and one inside
// a single phonation after F0 was recomputed. GetResultsCount shows at each stage that the results
// read belong to the zone just set.
TEST_F(GlottraEngineTest, ResultsOfTheZoneMatchTheRecordingsTruth) {
  const EggRecording& r = Sample();
  // The default source code is 1 + 2 * 1 = 3, so the document opens with the recorded F0 and no
  // question.
  ASSERT_TRUE(torvi::test::WriteEggRecording(r, Path("take"), true));
  ASSERT_TRUE(Start({Path("take.wa1")}));
  KalimoEngineGlottra* engine = Engine();
  ASSERT_EQ(engine->GetResultsCount(), 1) << "computed while the pages were built";
  const GlottraResults& first = engine->GetResults();
  const double level = engine->GetSettings().level;
  EXPECT_FLOAT_EQ(level, 0.35f);
  // The truth is taken over the zone the engine reports, so an error in finding the zone's ends
  // does not show up as an error of the closed quotient.
  const double truth = r.TrueClosedQuotient(first.zoneStart, first.zoneEnd, level);
  EXPECT_NEAR(first.egg[GlottraResults::kClosedQuotient], truth, 0.02);
  EXPECT_EQ(Cell(engine->GetEggTable(), 9), FormatMeasure("%.3f", first.egg[GlottraResults::kClosedQuotient]));
  EXPECT_EQ(Cell(engine->GetEggTable(), 0), "Analysis zone [" + std::to_string(std::lround(first.zoneStart)) + " ; " +
                                                std::to_string(std::lround(first.zoneEnd)) + " ms]");
  EXPECT_NE(Cell(engine->GetIntensityTable(), 1), "-");
  EXPECT_TRUE(first.spectrumComputed);

  // A zone within the middle pause holds no cycle: no closed quotient, and no F0.
  const auto& pause = r.speech.pauses[1];
  GraphZone* zone = engine->GetZone();
  zone->SetX(static_cast<float>(pause.startMs + 40));
  // The zone is inset by 40 ms on each side: of the 300 ms pause, 220 ms remain, clear of the
  // phonations around it.
  zone->SetWidth(static_cast<float>(pause.endMs - pause.startMs - 80));
  engine->OnCursorMoved(zone);
  // The delay must be exceeded, not just reached, hence 501 and not 500.
  now_ += 501;
  Idle();
  ASSERT_EQ(engine->GetResultsCount(), 2);
  EXPECT_EQ(Cell(engine->GetEggTable(), 9), "-");
  EXPECT_EQ(Cell(engine->GetEggTable(), 1), "-");
  // No voiced period: the scatterplot is empty on 100 +/- 20 Hz.
  int unitId = 0;
  float x0 = 0, x1 = 0;
  engine->GetScatterPlot()->GetHorizontalScale(unitId, x0, x1);
  EXPECT_FLOAT_EQ(x0, 80);
  EXPECT_FLOAT_EQ(x1, 120);
  EXPECT_TRUE(engine->GetResults().walks.scatter.empty());

  // Options: five scale pages, the three distribution pages and the closed-quotient page; an
  // empty distribution is edited on its stored block, one holding values on its graph.
  engine->GetSettings().f0Distrib.width = 33;
  engine->GetSettings().intensityDistrib.width = 33;
  {
    CDlgKalimoPropertySheet sheet("Options", engine, -1, -1, -1);
    engine->AddOptionPages(&sheet);
    // Pages 0 to 4 are the scales, 5 to 7 the distributions and 8 the closed quotient; the indexes
    // below rely on this order.
    ASSERT_EQ(sheet.GetPageCount(), 9);
    auto* f0Page = dynamic_cast<CKalimoDlgSettingsDistrib*>(sheet.GetPage(5));
    auto* intensityPage = dynamic_cast<CKalimoDlgSettingsDistrib*>(sheet.GetPage(7));
    ASSERT_NE(f0Page, nullptr);
    ASSERT_NE(intensityPage, nullptr);
    EXPECT_EQ(f0Page->GetWidth(), 33) << "the F0 distribution holds nothing: its stored block";
    EXPECT_EQ(intensityPage->GetWidth(), 20) << "the intensity distribution holds values: its graph";
    EXPECT_NE(dynamic_cast<CDlgPropCQ*>(sheet.GetPage(8)), nullptr);
    engine->OnOptionsClosed(torvi::IDCANCEL);
  }

  // F0 recomputed from the EGG over one phonation.
  answer_ = torvi::IDYES;
  engine->OnProgramCommand(4);
  const auto& phonation = r.speech.phonations[0];
  // Fetched again after the command, and then inset by 50 ms at each end so that the zone stays
  // clear of the phonation's onset and offset.
  zone = engine->GetZone();
  zone->SetX(static_cast<float>(phonation.startMs + 50));
  zone->SetWidth(static_cast<float>(phonation.endMs - phonation.startMs - 100));
  engine->OnCursorMoved(zone);
  now_ += 501;
  Idle();
  // The recomputation of F0 and the move of the zone together bring one new set of results, so the
  // count goes from 2 to 3 and not to 4.
  ASSERT_EQ(engine->GetResultsCount(), 3);
  const GlottraResults& second = engine->GetResults();
  const double meanF0 = r.TrueMeanF0(second.zoneStart, second.zoneEnd);
  EXPECT_NEAR(second.egg[GlottraResults::kMeanF0], meanF0, meanF0 * 0.01);
  EXPECT_NEAR(second.egg[GlottraResults::kJitterFactor], r.TrueJitterFactor(second.zoneStart, second.zoneEnd), 0.2);
  int measured = 0;
  for (const EggCycle& c : engine->GetCycles()) {
    // Keeps the voiced cycles whose closing lies strictly inside the zone, the same open interval
    // that TrueClosedQuotient uses. The negated form also drops a cycle with a NaN closing.
    if (!(c.closing > second.zoneStart && c.closing < second.zoneEnd && c.f0 > 0)) continue;
    ++measured;
    EXPECT_GT(c.closedQuotient, 0) << c.start;
    EXPECT_LT(c.closedQuotient, 1) << c.start;
  }
  // Without this the checks in the loop would pass on a zone that holds no cycle at all.
  EXPECT_GT(measured, 100);
  EXPECT_NEAR(second.egg[GlottraResults::kClosedQuotient],
              r.TrueClosedQuotient(second.zoneStart, second.zoneEnd, level), 0.02);
  // The scatterplot's axes: the series' mean F0 +/- 20 %.
  const double mean = second.walks.mean;
  EXPECT_NEAR(second.walks.axisMin, mean * 0.8, 1e-3);
  EXPECT_NEAR(second.walks.axisMax, mean * 1.2, 1e-3);
  // The scatterplot has one point fewer than the distribution has values: 101 values go with 100
  // points.
  EXPECT_EQ(second.walks.scatter.size() + 1, second.walks.distribution.size());
}

// The delay restarts at each move. The moves come at 0, 300 and 600 ms, and the last pass of the
// loop runs at 900 ms, only 300 ms after the third move. At 1100 ms exactly 500 ms have passed and
// nothing happens; at 1101 ms the results are computed, once.
TEST_F(GlottraEngineTest, ResultsComeOnceHalfASecondAfterTheLastZoneMove) {
  ASSERT_TRUE(torvi::test::WriteEggRecording(Sample(), Path("take"), true));
  ASSERT_TRUE(Start({Path("take.wa1")}));
  KalimoEngineGlottra* engine = Engine();
  ASSERT_EQ(engine->GetResultsCount(), 1);
  GraphZone* zone = engine->GetZone();
  for (int move = 0; move < 3; ++move) {
    zone->SetX(zone->GetX() + 50);
    engine->OnCursorMoved(zone);
    // One step is shorter than the delay but two are longer, so a delay counted from the first
    // move would already give results in the second round.
    now_ += 300;
    Idle();
    EXPECT_EQ(engine->GetResultsCount(), 1) << move;
  }
  EXPECT_FALSE(engine->IsAutomaticZone());
  now_ += 200;
  Idle();
  EXPECT_EQ(engine->GetResultsCount(), 1) << "exactly 500 ms is not yet more than 500 ms";
  now_ += 1;
  Idle();
  EXPECT_EQ(engine->GetResultsCount(), 2);
  // With no further move the step must not repeat, however much time passes.
  now_ += 1000;
  Idle();
  EXPECT_EQ(engine->GetResultsCount(), 2);
}

// A new level takes effect in two stages. Applying the options only marks the closed quotient as
// pending and the next idle pass computes it; the results of the zone follow after their own half
// second.
TEST_F(GlottraEngineTest, ANewLevelRecomputesTheClosedQuotientAtTheNextIdlePass) {
  ASSERT_TRUE(torvi::test::WriteEggRecording(Sample(), Path("take"), true));
  ASSERT_TRUE(Start({Path("take.wa1")}));
  KalimoEngineGlottra* engine = Engine();
  ASSERT_EQ(engine->GetClosedQuotientCount(), 1);
  const double before = engine->GetResults().egg[GlottraResults::kClosedQuotient];
  // Options applied without a new level: nothing to do.
  engine->OnOptionsApply();
  EXPECT_FALSE(engine->IsClosedQuotientPending());
  engine->GetSettings().level = 0.6f;
  // The flag goes with the value: it marks the level as new for OnOptionsApply.
  engine->GetSettings().levelChanged = 1;
  engine->OnOptionsApply();
  EXPECT_TRUE(engine->IsClosedQuotientPending());
  EXPECT_EQ(engine->GetClosedQuotientCount(), 1);
  // A single pass with the clock standing still, which shows that this step waits for idle time
  // and not for the 500 ms.
  app_->RunIdlePasses(1);
  EXPECT_EQ(engine->GetClosedQuotientCount(), 2);
  now_ += 501;
  Idle();
  const GlottraResults& after = engine->GetResults();
  EXPECT_LT(after.egg[GlottraResults::kClosedQuotient], before) << "a higher level cuts a shorter closed phase";
  EXPECT_NEAR(after.egg[GlottraResults::kClosedQuotient],
              Sample().TrueClosedQuotient(after.zoneStart, after.zoneEnd, 0.6), 0.02);
}

TEST_F(GlottraEngineTest, DocumentKeysKeepTheZoneAndOnlyALevelBetweenZeroAndOne) {
  ASSERT_TRUE(torvi::test::WriteEggRecording(Sample(), Path("take"), true));
  const struct {
    const char* level;
    float applied;
  } levels[] = {{"0", 0.35f}, {"0.5", 0.5f}, {"1", 0.35f}, {"nan", 0.35f}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    // The document holds nothing but these three keys. The signals are found beside it under the
    // same stem, take.
    DataExperiment keys;
    keys.SetString("CQ_THRESHOLD", l.level);
    keys.SetFloat("CURSORPOS", 600);
    keys.SetFloat("CURSORDURATION", 900);
    ASSERT_TRUE(keys.Save(Path("take.kul").c_str()));
    ASSERT_TRUE(Start({Path("take.kul")}));
    KalimoEngineGlottra* engine = Engine();
    EXPECT_FLOAT_EQ(engine->GetSettings().level, l.applied);
    ASSERT_NE(engine->GetZone(), nullptr);
    EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 600);
    EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 900);
    EXPECT_FALSE(engine->IsAutomaticZone());
    app_.reset();
  }
  // A zone from the file is made to fit the speech.
  DataExperiment keys;
  keys.SetFloat("CURSORPOS", -300);
  keys.SetFloat("CURSORDURATION", 100000);
  ASSERT_TRUE(keys.Save(Path("take.kul").c_str()));
  ASSERT_TRUE(Start({Path("take.kul")}));
  ASSERT_NE(Engine()->GetZone(), nullptr);
  EXPECT_FLOAT_EQ(Engine()->GetZone()->GetX(), 0);
  // A position of -300 with a width of 100000 runs past both ends, so the zone becomes the whole
  // recording, from 0 to its duration.
  EXPECT_FLOAT_EQ(Engine()->GetZone()->GetWidth(), Engine()->GetWave()->GetDuration());
  // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
  // and leaves out the end time.
  EXPECT_EQ(Cell(Engine()->GetIntensityTable(), 0).rfind("Analysis zone [0 ; ", 0), 0u);

  // Round trip: the zone and the level are written back.
  Engine()->GetZone()->SetX(250);
  Engine()->GetZone()->SetWidth(1250);
  Engine()->GetSettings().level = 0.4f;
  ASSERT_TRUE(Document()->OnSaveDocument(Path("take.kul").c_str()));
  DataExperiment saved;
  ASSERT_EQ(saved.Load(Path("take.kul").c_str()), 1);
  char text[64] = {};
  ASSERT_TRUE(saved.GetString("CURSORPOS", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 250);
  ASSERT_TRUE(saved.GetString("CURSORDURATION", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 1250);
  ASSERT_TRUE(saved.GetString("CQ_THRESHOLD", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 0.4f);
}

// Walks the menu by position at its top level; a submenu is not entered.
std::vector<UINT> Items(const CMenu& menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
  return ids;
}

bool Has(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Builds the context menu for several rows and states, then uses the selection that the last cases
// leave behind to make a manual zone.
TEST_F(GlottraEngineTest, ContextMenuOffersWhatTheRowZoneAndSelectionAllow) {
  ASSERT_TRUE(torvi::test::WriteEggRecording(Sample(), Path("take"), true));
  ASSERT_TRUE(Start({Path("take.wa1")}));
  KalimoEngineGlottra* engine = Engine();
  ASSERT_TRUE(engine->IsAutomaticZone());
  struct Case {
    const char* what;
    int page, row;
    bool manualZone, selection;
    bool phase, manual, automatic;
  };
  // The cases share one application and their effects last: a zone once made manual stays so, and
  // a selection stays too. The cases that need the automatic zone must therefore come first.
  const Case cases[] = {
      {"wave, automatic zone", 0, 0, false, false, false, false, false},
      {"EGG row", 0, 2, false, false, true, false, false},
      {"closed quotient, manual zone", 0, 4, true, false, false, false, true},
      {"selection", 0, 1, true, true, false, true, true},
      {"results page", 1, 0, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.manualZone) {
      engine->GetZone()->SetX(engine->GetZone()->GetX() + 10);
      engine->OnCursorMoved(engine->GetZone());
    }
    if (c.selection) {
      auto* graph = dynamic_cast<Graph2D*>(engine->GetRowGraph(1));
      ASSERT_NE(graph, nullptr);
      // Selects 500 to 1200 ms. The selection is still there after the loop, where OnManualZone
      // turns it into a zone 700 ms wide.
      SelectOn(graph, 500, 1200);
    }
    CMenu menu;
    menu.CreatePopupMenu();
    engine->AddContextMenuItems(&menu, c.page, c.row, 0, 0, 0, nullptr);
    const std::vector<UINT> ids = Items(menu);
    EXPECT_EQ(Has(ids, 5209), c.phase);
    EXPECT_EQ(Has(ids, 5310), c.manual);
    EXPECT_EQ(Has(ids, 5200), c.automatic);
  }
  // S makes the selection the zone "Zone".
  Document()->SetModifiedFlag(FALSE);
  const int computed = engine->GetResultsCount();
  ASSERT_EQ(engine->OnManualZone(), 1);
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_STREQ(engine->GetZone()->GetText(), "Zone");
  EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), 500);
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 700);
  EXPECT_FALSE(engine->IsAutomaticZone());
  EXPECT_TRUE(Document()->IsModified());
  now_ += 501;
  Idle();
  EXPECT_EQ(engine->GetResultsCount(), computed + 1);

  // A selection running past either end of the recording makes a zone over what was recorded.
  auto* graph = dynamic_cast<Graph2D*>(engine->GetRowGraph(1));
  ASSERT_NE(graph, nullptr);
  const float duration = engine->GetWave()->GetDuration();
  const struct {
    float from, to, x, width;
  } selections[] = {{duration - 300, duration + 500, duration - 300, 300}, {-200, 400, 0, 400}};
  // The selection is cut to the recording before its width is taken: -200 to 400 gives a zone from
  // 0 with a width of 400, not 600.
  for (const auto& s : selections) {
    SelectOn(graph, s.from, s.to);
    ASSERT_EQ(engine->OnManualZone(), 1) << s.from;
    EXPECT_FLOAT_EQ(engine->GetZone()->GetX(), s.x) << s.from;
    EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), s.width) << s.from;
  }
  // The selection is static in Graph2D and would otherwise still be there for the next test.
  Graph2D::ClearSelection();
}

// Needs no document: the engine is created by itself, and the unique_ptr owns it.
TEST_F(GlottraEngineTest, RecorderArgumentsNameTheReversedEgg) {
  std::unique_ptr<KalimoEngine> made(CreateEngine());
  auto* engine = dynamic_cast<KalimoEngineGlottra*>(made.get());
  ASSERT_NE(engine, nullptr);
  engine->GetSettings().reversed = 0;
  EXPECT_EQ(engine->RecorderArguments(), "wave int glo /f0egg");
  engine->GetSettings().reversed = 1;
  EXPECT_EQ(engine->RecorderArguments(), "wave int glo /f0egg /revegg");
}

TEST_F(GlottraEngineTest, KeysAndReadout) {
  std::unique_ptr<KalimoEngine> made(CreateEngine());
  using torvi::engine::TranslateKey;
  const torvi::engine::KeyContext context;
  const int table = made->GetKeyTable();
  EXPECT_EQ(table, 16001);
  // The third argument is Ctrl and the last a further modifier. F needs both, while the other
  // program keys below work without Ctrl.
  EXPECT_EQ(TranslateKey(table, 'F', true, context, true), 5204u);
  EXPECT_EQ(TranslateKey(table, 'F', true, context, false), 0u) << "Ctrl+F alone does not recompute";
  EXPECT_EQ(TranslateKey(table, 'C', false, context), 5209u);
  EXPECT_EQ(TranslateKey(table, 'A', false, context), 5200u);
  EXPECT_EQ(TranslateKey(table, 'S', false, context), 5310u);
  EXPECT_EQ(TranslateKey(table, torvi::engine::kVkNumpad0 + 2, false, context), 5041u);
  // The closed quotient reads as a fraction.
  EXPECT_EQ(KalimoEngine::FormatReadout(FourCC("eggw"), "Closed Quotient", 0.41236f, nullptr),
            "Closed Quotient = 0.4124");
  EXPECT_EQ(KalimoEngine::FormatReadout(FourCC("glo "), "E.G.G.", 0.25f, nullptr), "E.G.G. = 0.250");
}

}  // namespace
