// The voice quality profile engine in its application, driven offscreen: opening a generated
// speech-only recording (register asked, F0 and intensity derived, three signal rows), the
// analysis zone and its recomputation half a second after the last change (virtual clock), the
// ".kta" document keeping the zone, and a recording whose F0 cannot be derived.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "CDialog.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CPropertyPage.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "GraphArray.h"
#include "GraphCursor.h"
#include "GraphSignalTicked.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"
#include "CKalimoMFCApp.h"
#include "CommonStrings.h"
#include "KalimoEngineTimbrix.h"
#include "LibRegistry.h"
#include "Registry.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "VoiceSignals.h"
#include "WsigFixtures.h"

// Qt last: its keyword macros would rename the pages' members.
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace fs = std::filesystem;

namespace {

// Counts the paints a widget receives, and every event.
class PaintCounter : public QObject {
 public:
  // Returning false lets the event go on to its receiver, so counting does not change what the
  // program does. What is counted depends on where the filter sits: on the application object it
  // sees the events of the program's widgets, on a single widget just that widget's own.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    ++events;
    return false;
  }
  int paints = 0;
  // Compared before and after a round of the loop: an unchanged number means that nothing was
  // delivered in between.
  int events = 0;
};

// Fixture that runs the real application against three replaced hooks: the message presenter, the
// register chooser and the clock. The hooks are program-wide and their lambdas hold this fixture's
// address, so TearDown must take them out before the fixture goes. A test writes a recording,
// calls Start, then moves now_ and runs idle passes to let the engine work.
class TimbrixEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    // Messages are answered with OK at once, since no user is there to close a box, and their
    // texts are kept for the tests to read. The presenter that was in place is remembered for
    // TearDown.
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return torvi::IDOK;
    });
    // Stands in for the register dialog and counts how often the engine asks.
    KalimoEngineTimbrix::SetRegisterChooser([this] {
      ++registerAsked_;
      return 4;  // Soprano: 50 to 2000 Hz
    });
    // The clock reads now_ at the moment of the call, so adding to now_ makes time pass without
    // waiting.
    torvi::SetClockSource([this] { return now_; });
  }
  // The order matters: the application goes first, while the hooks it may still call point at a
  // live fixture, and the folder goes last, once the program is closed.
  void TearDown() override {
    app_.reset();
    KalimoEngineTimbrix::SetRegisterChooser(nullptr);
    torvi::SetClockSource(nullptr);
    torvi::SetUserMessagePresenter(previous_);
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  // Keeps the generated voice in voice_, so that a test can compare measures with the cycles the
  // recording was made of. A failed ASSERT here leaves this helper but not the calling test, which
  // goes on to its own assertions.
  void WriteVowel(const std::string& name) {
    voice_ = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
    ASSERT_EQ(torvi::test::SpeechSignal(voice_)->WriteWSIGFile(Path(name).c_str()), 0);
  }
  // Starts the program with these command-line arguments; an empty list starts it without a
  // document. The new application is built before the assignment destroys an old one, so a test
  // that starts twice resets app_ in between.
  bool Start(std::vector<std::string> arguments) {
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Timbrix");
    app_->SetArguments(std::move(arguments));
    const BOOL started = app_->InitInstance();
    app_->RunIdlePasses(3);
    return started != FALSE;
  }
  // Looked up afresh at each call, as a restart replaces the engine. The cast gives null when the
  // current engine is of another type.
  KalimoEngineTimbrix* Engine() const { return dynamic_cast<KalimoEngineTimbrix*>(KalimoEngine::Get()); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  DisplayManager* Manager() const { return app_->GetView()->GetDisplayManager(); }
  // Column 1 holds the values, column 0 the measures' names. An absent table reads as an empty
  // text, which differs from the "-" shown for an undefined measure.
  std::string Cell(GraphArray* table, int row) const { return table != nullptr ? table->GetCell(row, 1) : ""; }

  std::string folder_;
  // The voice behind the recording, with its true cycles: the reference for the measured F0.
  torvi::test::SyntheticVoice voice_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
  std::vector<std::string> messages_;
  int registerAsked_ = 0;
  // Virtual time in milliseconds. It stands still unless a test adds to it.
  std::uint32_t now_ = 100000;
};

}  // namespace

// Follows one recording from opening to its first measures: signals, page layout, then the zone
// and its delayed computation.
TEST_F(TimbrixEngineTest, SpeechOnlyRecordingDerivesF0AndIntensityAndShowsThreeRows) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  KalimoEngineTimbrix* engine = Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(registerAsked_, 1);
  ASSERT_NE(engine->GetSpeech(), nullptr);
  ASSERT_NE(engine->GetF0(), nullptr);
  ASSERT_NE(engine->GetIntensity(), nullptr);
  // Derived signals belong to the engine, not to the document's signals.
  EXPECT_EQ(engine->GetSignal(FourCC("f0  ")), nullptr);
  EXPECT_EQ(engine->GetSignal(FourCC("int ")), nullptr);
  EXPECT_EQ(engine->GetSignalCount(), 1);
  EXPECT_GT(engine->GetMeasures().HasJitterSet(), 0);

  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetPageCount(), 3);
  ASSERT_EQ(dm->GetRowCount(0), 3);
  EXPECT_STREQ(dm->GetRowLabel(0, 0), "Wave");
  EXPECT_STREQ(dm->GetRowLabel(0, 1), "Fundamental frequency");
  EXPECT_STREQ(dm->GetRowLabel(0, 2), "Intensity");
  TimbrixPages* pages = engine->GetPages();
  ASSERT_NE(pages->GetSpeechGraph(), nullptr);
  EXPECT_GT(pages->GetSpeechGraph()->GetPeriodCount(), 100);
  EXPECT_EQ(pages->GetAirflowTable(), nullptr);
  ASSERT_NE(pages->GetF0Table(), nullptr);
  EXPECT_EQ(dm->GetColumnCount(1, 1), 2) << "F0 and intensity tables, no airflow table";
  ASSERT_NE(pages->GetRadar(), nullptr);
  EXPECT_EQ(engine->GetComputeCount(), 0) << "no zone yet";

  // The standard zone, centred on the shown window, is measured once the half second has passed.
  SharedTimeWindow::Set(0, engine->GetSpeech()->GetDuration());
  ASSERT_TRUE(Document()->GetViews().front()->OnCommand(5201, 0));
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_FLOAT_EQ(zone->GetX(), engine->GetSpeech()->GetDuration() / 2 - 500);
  EXPECT_FLOAT_EQ(zone->GetWidth(), 1000);
  // The clock has not moved since the zone was made, so idle passes alone must not trigger the
  // computation.
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetComputeCount(), 0);
  // One millisecond more than the half second.
  now_ += 501;
  app_->RunIdlePasses(5);
  ASSERT_EQ(engine->GetComputeCount(), 1);
  // The reference is the mean over the generated cycles inside the same zone. The tolerance is
  // half a percent: at 200 Hz, 1 Hz either way.
  const double truth = voice_.MeanF0(zone->GetX(), zone->GetX() + zone->GetWidth());
  const double mean = engine->GetResults().f0[0];
  EXPECT_NEAR(mean, truth, truth * 0.005);
  EXPECT_EQ(Cell(pages->GetF0Table(), 1), FormatMeasure("%.2f Hz", mean));
  EXPECT_NE(Cell(pages->GetNoiseTable(), 1), "-");
}

// A change restarts the half second. The three moves are 200 ms apart, so 600 ms pass from the
// first one without a computation; it comes 501 ms after the last.
TEST_F(TimbrixEngineTest, ZoneMovesWithinHalfASecondComputeOnceAfterTheLast) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  KalimoEngineTimbrix* engine = Engine();
  engine->MakeZone(500, 800);
  now_ += 600;
  app_->RunIdlePasses(5);
  ASSERT_EQ(engine->GetComputeCount(), 1);
  // Making the zone may already have marked the document, so the flag is cleared: the check after
  // the loop then speaks for the moves alone.
  Document()->SetModifiedFlag(FALSE);

  GraphZone* zone = engine->GetZone();
  for (int move = 0; move < 3; ++move) {
    zone->SetX(zone->GetX() + 100);
    // SetX changes just the zone object; this call tells the engine of the move, as dragging
    // would, and restarts the wait.
    engine->OnCursorMoved(zone);
    now_ += 200;
    app_->RunIdlePasses(5);
    EXPECT_EQ(engine->GetComputeCount(), 1) << "move " << move;
  }
  EXPECT_TRUE(Document()->IsModified());
  now_ += 200;  // 400 ms after the last move
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetComputeCount(), 1);
  // 200 + 200 + 101 = 501 ms since the last move.
  now_ += 101;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetComputeCount(), 2);
  // The zone started at 500 ms and moved three times by 100 ms: the results belong to its final
  // place.
  EXPECT_FLOAT_EQ(engine->GetResults().zoneStart, 800);
}

TEST_F(TimbrixEngineTest, DocumentKeepsTheZoneAndReopensWithResultsAtOnce) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  Engine()->MakeZone(-200, 700);  // a zone may begin before the recording
  // Saved while the zone's computation is still waiting, since now_ has not moved: the document
  // stores the zone's place and width, not its results.
  ASSERT_TRUE(Document()->OnSaveDocument(Path("vowel.kta").c_str()));
  DataExperiment saved;
  ASSERT_EQ(saved.Load(Path("vowel.kta").c_str()), 1);
  char text[64] = {};
  ASSERT_TRUE(saved.GetString("CURSORPOS", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), -200);
  ASSERT_TRUE(saved.GetString("CURSORDURATION", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 700);
  EXPECT_FALSE(fs::exists(Path("vowel.f0"))) << "derived F0 is not saved";
  // Closed completely, so that what the second start shows can come from the files alone.
  app_.reset();

  // Reopened through the recording's own name: the document is found whatever its case.
  fs::rename(Path("vowel.kta"), Path("vowel.KtA"));
  // The first start has already counted one question; from zero, the count below belongs to the
  // reopening.
  registerAsked_ = 0;
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  KalimoEngineTimbrix* engine = Engine();
  EXPECT_EQ(registerAsked_, 1) << "F0 is derived again";
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_FLOAT_EQ(zone->GetX(), -200);
  EXPECT_FLOAT_EQ(zone->GetWidth(), 700);
  EXPECT_FLOAT_EQ(engine->GetSettings().selectionZoneSize, 700) << "the document's width is the standard one";
  // now_ has not moved since the start, so this computation cannot come from the half-second wait;
  // the stamp of 0 below shows that none is pending either.
  EXPECT_EQ(engine->GetComputeCount(), 1) << "computed while the pages were built";
  EXPECT_EQ(engine->GetRecomputeStamp(), 0u);
  // The zone is clamped to the recording: the table stops at its start and end.
  EXPECT_EQ(Cell(engine->GetPages()->GetF0Table(), 0), "Analysis zone [-200;500 ms]");
  EXPECT_NE(Cell(engine->GetPages()->GetF0Table(), 1), "-");
}

// An 8-bit WAVE recording (unsigned bytes, silence at 128) is measured as its 16-bit copy is: it
// gave no F0 at all, its codes 0 to 255 being read as a voice 256 times too weak.
TEST_F(TimbrixEngineTest, An8BitWaveRecordingIsMeasuredAsItsSixteenBitCopy) {
  voice_ = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
  std::vector<std::vector<std::int32_t>> bytes, words;
  for (const std::int16_t v : voice_.speech) {
    // Rounds to the nearest of the 8-bit steps. The highest sample, 32767, gives 128 and is held
    // at 127, so that adding 128 yields 255 and still fits a byte.
    const int byte = std::clamp(static_cast<int>(std::lround(v / 256.0)), -127, 127);
    bytes.push_back({byte + 128});
    // Built from the rounded value, not from the original sample: both files then carry the same
    // coarse signal and differ in their encoding alone. For example, 1000 becomes 4, stored as 132
    // in one file and as 1024 in the other.
    words.push_back({byte * 256});
  }
  const auto rate = static_cast<std::uint32_t>(voice_.sampleRate);
  ASSERT_TRUE(torvi::test::WriteFile(Path("eight.wav"), torvi::test::WaveFile(8, rate, bytes)));
  ASSERT_TRUE(torvi::test::WriteFile(Path("sixteen.wav"), torvi::test::WaveFile(16, rate, words)));
  TimbrixResults results[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Start({Path(i == 0 ? "eight.wav" : "sixteen.wav")}));
    KalimoEngineTimbrix* engine = Engine();
    ASSERT_NE(engine->GetF0(), nullptr) << messages_.back();
    // The offset of 128 must be gone after loading: the signal's zero line is at 0 for both files.
    EXPECT_EQ(engine->GetSpeech()->GetZero(), 0);
    SharedTimeWindow::Set(0, engine->GetSpeech()->GetDuration());
    ASSERT_TRUE(Document()->GetViews().front()->OnCommand(5201, 0));
    now_ += 501;
    app_->RunIdlePasses(5);
    ASSERT_EQ(engine->GetComputeCount(), 1);
    // Copied out, because the engine's own results do not outlast the reset below.
    results[i] = engine->GetResults();
    app_.reset();
  }
  // F0 is compared relatively, within a tenth of a percent; the jitter factor and the intensity
  // below within fixed amounts.
  EXPECT_NEAR(results[0].f0[0], results[1].f0[0], results[1].f0[0] * 0.001) << "mean F0";
  EXPECT_NEAR(results[0].f0[5], results[1].f0[5], 0.05) << "jitter factor";
  EXPECT_NEAR(results[0].intensity[0], results[1].intensity[0], 0.2) << "mean intensity";
}

TEST_F(TimbrixEngineTest, ARecordingWithoutVoiceCannotBeOpened) {
  auto silence = std::make_unique<DataSignal>();
  // 22050 samples at 22050 Hz: one second of silence, in which no period can be found.
  std::vector<short> zeros(22050, 0);
  silence->InitSamples(22050, static_cast<unsigned>(zeros.size()), zeros.data());
  ASSERT_EQ(silence->WriteWSIGFile(Path("silence.wsig").c_str()), 0);
  // The program itself still starts: the failure is reported as a message, not through the return
  // value of InitInstance.
  ASSERT_TRUE(Start({Path("silence.wsig")}));
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("Unable to compute (Fundamental frequency)"), std::string::npos) << messages_.back();
  // The speech was readable, yet it must not stay behind when F0 fails: the engine ends up with no
  // signals rather than half a recording.
  EXPECT_EQ(Engine()->GetSpeech(), nullptr);
  EXPECT_EQ(Engine()->GetSignalCount(), 0);
}

TEST_F(TimbrixEngineTest, MenusAndCommandsFollowTheLoadedSpeech) {
  ASSERT_TRUE(Start({}));
  KalimoEngineTimbrix* engine = Engine();
  // With no document: the signal page keeps its rows, all empty, and the commands are disabled.
  EXPECT_EQ(Manager()->GetRowCount(0), 4);
  // Asks for each command's state as the menus do before they are shown; without speech there is
  // nothing for these commands to work on.
  for (UINT id : {5002u, 5020u, 5050u, 5201u, 5310u, 57603u, 57607u}) {
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_FALSE(state.IsEnabled()) << id;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  engine->AddActionMenuItems(&menu);
  // At least two entries, as the menu may hold more; the first two are fixed in their order.
  ASSERT_GE(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuItemID(0), 5201u);
  EXPECT_EQ(menu.GetMenuItemID(1), 5310u);
}

TEST_F(TimbrixEngineTest, TheRegisterDialogIsAskedForASpeechOnlyRecording) {
  WriteVowel("vowel.wsig");
  // Without a chooser the engine falls back on its real dialog, which the hook below answers.
  KalimoEngineTimbrix::SetRegisterChooser(nullptr);
  int shown = 0;
  auto previous = CDialog::SetModalHook([&](CDialog& dialog) {
    ++shown;
    dialog.EndDialog(torvi::IDCANCEL);  // no register chosen: the widest search
  });
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  // The hook refers to the local counter, so it is taken out before the test ends.
  CDialog::SetModalHook(previous);
  EXPECT_EQ(shown, 1);
  // Cancelling the dialog does not cancel the opening: F0 is still derived.
  EXPECT_NE(Engine()->GetF0(), nullptr);
}

TEST_F(TimbrixEngineTest, TheRegisterChosenIsKeptForPrinting) {
  WriteVowel("vowel.wsig");
  KalimoEngineTimbrix::SetRegisterChooser([] { return 1; });
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  EXPECT_EQ(Engine()->LastChosenRegister(), 1);
  // Printing asks for the register last chosen: no one may choose, and F0 is still derived.
  KalimoEngineTimbrix::SetRegisterChooser([] { return KalimoEngineTimbrix::kLastChosenRegister; });
  // Opened again in the running engine, without a restart, so the register of the first opening is
  // the one to be found.
  ASSERT_EQ(Engine()->OpenDocument(Path("vowel.wsig").c_str(), 0), 1);
  EXPECT_NE(Engine()->GetF0(), nullptr);
  // The request for the last register is resolved to 1 and must not itself be stored as the
  // choice.
  EXPECT_EQ(Engine()->LastChosenRegister(), 1);
  // Never chosen (a stored -32768 reads as missing): the High register, never the widest search.
  Engine()->GetRegistry()->WriteProfileInt("F0Register", -32768);
  EXPECT_EQ(Engine()->LastChosenRegister(), kDefaultF0Register);
  EXPECT_EQ(HighestF0OfRegister(kDefaultF0Register), 650);
}

TEST_F(TimbrixEngineTest, OptionsRebuildWhatTheirFlagsName) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  KalimoEngineTimbrix* engine = Engine();
  // A zone from 750 to 1750 ms; its start stays while the options below change the width.
  engine->MakeZone(750, 1000);
  now_ += 501;
  app_->RunIdlePasses(5);
  ASSERT_EQ(engine->GetComputeCount(), 1);

  CDlgKalimoPropertySheet sheet("Options", engine, -1, -1, -1);
  engine->AddOptionPages(&sheet);
  EXPECT_EQ(sheet.GetPageCount(), 7) << "signal, statistics, radar and four scales";
  engine->OnOptionsClosed(torvi::IDCANCEL);

  // A reference to the engine's live settings. The test changes values and raises flags as the
  // option pages would, then applies them; the flags tell the engine which parts to rebuild.
  TimbrixSettings& s = engine->GetSettings();
  s.showStatF0 = 0;
  s.showIndexInt[0] = 0;
  s.resultsPageChanged = 1;
  s.selectionZoneSize = 400;
  s.zoneSizeChanged = 1;
  engine->OnOptionsApply();
  // Applying uses the flag up, so a later Apply does not rebuild the page again.
  EXPECT_EQ(s.resultsPageChanged, 0);
  EXPECT_EQ(engine->GetPages()->GetF0Table(), nullptr);
  // Fetched after applying, since the results page has been rebuilt with new tables.
  GraphArray* intensity = engine->GetPages()->GetIntensityTable();
  ASSERT_NE(intensity, nullptr);
  // One heading row plus the kIntensityRows measures, less the hidden one. The rows below it move
  // up, so table row 1 now shows measure 1 instead of measure 0.
  EXPECT_EQ(intensity->GetRows(), kIntensityRows) << "a hidden row is left out";
  EXPECT_STREQ(intensity->GetCell(1, 0), "Std.dev. intensity ");
  EXPECT_FLOAT_EQ(engine->GetZone()->GetWidth(), 400);
  // One computation before the options and one from Apply, though now_ has not moved: a changed
  // standard width does not wait for the half second.
  EXPECT_EQ(engine->GetComputeCount(), 2) << "computed at once";
  // The new end follows from the start kept and the width applied: 750 + 400 = 1150 ms.
  EXPECT_EQ(Cell(intensity, 0), "Analysis zone [750;1150 ms]");
  EXPECT_EQ(Cell(intensity, 1), FormatMeasure("%.2f dB", engine->GetResults().intensity[1]));
}

TEST_F(TimbrixEngineTest, MeasureCursorReadsTheCurvesInTheRowLabels) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  KalimoEngineTimbrix* engine = Engine();
  // A known window that contains the 1200 ms to which the cursor is moved below.
  SharedTimeWindow::Set(0, 2000);
  engine->OnMeasures();
  GraphCursor* cursor = engine->GetMeasureCursor();
  ASSERT_NE(cursor, nullptr);
  // rfind with position 0 tests for a prefix: the rest of the label is the reading at the cursor,
  // which is not fixed here.
  EXPECT_EQ(std::string(Manager()->GetRowLabel(0, 0)).rfind("Wave = ", 0), 0u);
  cursor->SetX(1200);
  engine->OnCursorMoved(cursor);
  char expected[96];
  // The expected text is made from the F0 signal's own value at the cursor, so the label must show
  // the curve's reading, rounded to two decimals.
  std::snprintf(expected, sizeof expected, "Fundamental frequency = %.2f Hz [",
                static_cast<double>(engine->GetF0()->GetValueAtTime(1200)));
  EXPECT_EQ(std::string(Manager()->GetRowLabel(0, 1)).rfind(expected, 0), 0u) << Manager()->GetRowLabel(0, 1);
  EXPECT_NE(std::string(Manager()->GetRowLabel(0, 1)).find("C2]"), std::string::npos) << Manager()->GetRowLabel(0, 1);
  EXPECT_EQ(std::string(Manager()->GetRowLabel(0, 2)).rfind("Intensity = ", 0), 0u);
  engine->OnMeasures();  // the cursor goes, the titles come back
  EXPECT_STREQ(Manager()->GetRowLabel(0, 1), "Fundamental frequency");
}

TEST_F(TimbrixEngineTest, AnIdleWindowIsNeverRepainted) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  Engine()->MakeZone(500, 800);
  // Past the half second already, so the zone's measure falls into the settling phase and not into
  // the quiet second that is checked afterwards.
  now_ += 600;
  ASSERT_NE(app_->m_pMainWnd, nullptr);
  app_->m_pMainWnd->ShowWindow(SW_SHOW);
  QWidget* view = app_->GetView()->Widget();
  ASSERT_NE(view, nullptr);
  // Settle: the measure after the zone's change, the first paints and the layouts' after-effects
  // (each posts the next: a layout request, then a deferred update, then its paint), until a
  // round of idle passes and the loop's events after them has ended its idle time and delivered
  // no event at all. A window that keeps repainting never settles.
  {
    PaintCounter settling;
    QCoreApplication::instance()->installEventFilter(&settling);
    // Real time, not now_: the virtual clock stands still in this loop and could not end it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool settled = false;
    while (!settled && std::chrono::steady_clock::now() < deadline) {
      const int before = settling.events;
      // Fewer passes than the ten allowed means that idle work ended by itself; ten means that
      // more was still wanted.
      const bool idleEnded = app_->RunIdlePasses(10) < 10;
      QCoreApplication::processEvents();
      // The paint and the computation are required too: otherwise a quiet round before the
      // window's first paint would pass for a settled one.
      settled = idleEnded && settling.paints > 0 && settling.events == before && Engine()->GetComputeCount() > 0;
    }
    QCoreApplication::instance()->removeEventFilter(&settling);
    ASSERT_TRUE(settled) << settling.paints << " paints";
  }
  ASSERT_EQ(Engine()->GetComputeCount(), 1);
  ASSERT_TRUE(view->isVisible());

  // Every widget of the window counts: the view, its toolbar and status bar.
  PaintCounter all;
  QCoreApplication::instance()->installEventFilter(&all);
  // One second of idle in passes of ten milliseconds, each followed by the loop's events.
  int endlessIdle = 0;
  // 100 rounds of 10 ms make 1000 ms of virtual time, twice the recomputation's wait, so a
  // computation still pending would show up here as well.
  for (int i = 0; i < 100; ++i) {
    now_ += 10;
    endlessIdle += app_->RunIdlePasses(10) == 10 ? 1 : 0;
    QCoreApplication::processEvents();
  }
  QCoreApplication::instance()->removeEventFilter(&all);
  EXPECT_EQ(all.paints, 0);
  EXPECT_EQ(endlessIdle, 0) << "idle time ends: the program sleeps";

  PaintCounter counter;

  // A change is still shown: moving the zone repaints the view.
  view->installEventFilter(&counter);
  GraphZone* zone = Engine()->GetZone();
  zone->SetX(zone->GetX() + 100);
  Engine()->OnCursorMoved(zone);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // now_ does not advance here, so the repaint must come from the move itself and not from the
  // later recomputation. The loop ends with the first paint, or after 30 real seconds if none
  // comes.
  while (counter.paints == 0 && std::chrono::steady_clock::now() < deadline) {
    app_->RunIdlePasses(10);
    QCoreApplication::processEvents();
  }
  view->removeEventFilter(&counter);
  EXPECT_GT(counter.paints, 0);
}

TEST_F(TimbrixEngineTest, StartUpSavesTheProfileOnceAndThenNotAtAll) {
  WriteVowel("vowel.wsig");
  // A running total, so a start's own saves are found as the difference between two readings.
  const int before = torvi::sys::Registry::SaveCount();
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  const int first = torvi::sys::Registry::SaveCount() - before;
  EXPECT_GT(first, 0) << "the first start writes the built-in values";
  // Making the hives and registering the program besides: a handful of saves, not one per value.
  EXPECT_LE(first, 5);
  LibRegistry* r = LibRegistry::GetInstance();
  // Few saves must not mean lost values: the name can be read back from the profile as the
  // settings hold it.
  EXPECT_STREQ(r->GetProfileString("IndexName0", "?"), Engine()->GetSettings().radarIndices[0].name);
  app_.reset();
  // Read after the first program has closed, so that saves made on closing do not count against
  // the second start.
  const int second = torvi::sys::Registry::SaveCount();
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  EXPECT_EQ(torvi::sys::Registry::SaveCount() - second, 0) << "the same values are not saved again";
}

TEST_F(TimbrixEngineTest, EveryTabOfAGraphsPropertiesHasItsCaption) {
  WriteVowel("vowel.wsig");
  ASSERT_TRUE(Start({Path("vowel.wsig")}));
  std::vector<std::string> captions;
  // Answers the property sheet in place of a user: it notes the captions of the tabs, then presses
  // Cancel so that OnProperties returns.
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPage(i)->GetCaption());
    sheet.PressButton(torvi::IDCANCEL);
  });
  DisplayManager* dm = Manager();
  for (int row = 0; row < dm->GetRowCount(0); ++row) {
    // Clears the selection of the whole page first, so that exactly one graph is selected when the
    // properties are opened.
    for (int r = 0; r < dm->GetRowCount(0); ++r) dm->SelectLabel(0, r, 0, FALSE);
    dm->SelectLabel(0, row, 0, TRUE);
    // Emptied for each row, or the first caption checked would still be that of an earlier graph.
    captions.clear();
    Engine()->OnProperties();
    // Must stop the test here: front() on an empty list is undefined.
    ASSERT_FALSE(captions.empty()) << "row " << row;
    EXPECT_EQ(captions.front(), "Scales") << "row " << row;
    for (const std::string& caption : captions) EXPECT_FALSE(caption.empty()) << "row " << row;
  }
  // The hook fills a local list, so it must not outlive this test.
  CPropertySheet::SetModalHook(nullptr);
}

TEST_F(TimbrixEngineTest, TheToolbarShowsTheResourceImagesAndTheWindowTheProgramsIcon) {
  ASSERT_TRUE(Start({}));
  auto* frame = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->HasToolBar());
  EXPECT_TRUE(frame->ToolBarHasImages());
  // The icon set for the whole application. Qt returns this one for a widget without an icon of
  // its own, so the frame's check below is met either way.
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  ASSERT_NE(frame->Widget(), nullptr);
  EXPECT_FALSE(frame->Widget()->windowIcon().isNull());
}
