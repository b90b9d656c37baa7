// The maximal phonation time engine in its application, driven offscreen on generated takes: the
// automatic zone on the longest voiced run and its measures against the truth of the realised
// samples, the recomputation half a second after the last change (virtual clock), the document
// keys, a new break length from the Options sheet, a take without airflow, and the menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMenu.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DataArchive.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "DlgPropCursorAuto.h"
#include "DspUnitConv.h"
#include "EngineCommands.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "KalimoEngineSustora.h"
#include "ProgramEngineTest.h"
#include "SharedTimeWindow.h"
#include "SyntheticAero.h"
#include "SyntheticVoice.h"
#include "TakeWriter.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

using S = SegmentShape;

// A sustained /a/ of 4.2 s at 220 Hz with one voice break, 400 ms of silence around it, as the
// board recorder stores it: speech and F0 at 25000 Hz, intensity at 12500 Hz (75 dB on the vowel),
// oral airflow at 6250 Hz (0.15 dm3/s while the vowel lasts). Truth from the stored samples.
struct VowelTake {
  // The signals that go to disk; the tracks below are read back from them to serve as the truth.
  TakeWriter take;
  double begin = 0, end = 0;  // first voiced and first unvoiced ms after the last run
  std::vector<std::pair<double, double>> runs;  // voiced runs: first voiced, first unvoiced ms
  AeroTrack f0, intensity, airflow;
};

// Builds the speech first, then cuts the same break into the speech and the F0 track, and adds
// intensity and, if asked, airflow on the same time axis. The voiced runs are then found in the
// stored F0. breakAfterMs counts from the start of phonation, not from the start of the recording.
VowelTake MakeVowelTake(double breakMs, double breakAfterMs, bool withAirflow, std::uint32_t seed = 7) {
  VowelTake out;
  VoiceSettings settings = FemaleVoice(Vowel::A);
  settings.sampleRate = 25000;
  settings.f0Hz = settings.f0EndHz = 220;
  settings.silenceBeforeMs = 400;
  settings.voicedMs = 4200;
  settings.silenceAfterMs = 400;
  settings.jitterPercent = 0.5;
  settings.shimmerPercent = 2;
  settings.hnrDb = 25;
  settings.rampMs = 30;
  settings.seed = seed;
  SyntheticVoice voice = MakeSyntheticVoice(settings);
  // With phonation starting at 400 ms, a 40 ms break after 2000 ms lies from 2400 to 2440 ms.
  const double breakFrom = voice.phonationStartMs + breakAfterMs, breakTo = breakFrom + breakMs;
  for (std::size_t i = 0; i < voice.speech.size(); ++i) {
    const double t = static_cast<double>(i) * 1000.0 / voice.sampleRate;
    if (t >= breakFrom && t < breakTo) voice.speech[i] = 0;
  }
  out.take.Add(CodeSignal(FourCC("wave"), voice.sampleRate, voice.speech, 1.0));
  // The F0 track comes from the known voice, not from an analysis of the silenced speech, so the
  // break has to be cut into it separately, with the same half-open bounds.
  AeroTrack f0 = VoiceF0Track(voice, 25000);
  for (std::size_t i = 0; i < f0.values.size(); ++i)
    if (f0.TimeMs(i) >= breakFrom && f0.TimeMs(i) < breakTo) f0.values[i] = 0;
  out.take.Add(AeroChannelSignal(f0, FourCC("f0  "), RecorderFullScale(f0, FourCC("f0  "))));
  // Read back after coding, so the truth carries the same rounding as the samples the engine
  // loads.
  out.f0 = StoredTrack(*out.take.Find(FourCC("f0  ")));
  const double total = voice.DurationMs();
  const double start = voice.phonationStartMs, stop = voice.phonationEndMs;
  AeroTrackSettings level;
  level.rate = 12500;
  // The three pieces add up to the whole recording. The level stays at 75 dB through the break, so
  // the mean over the zone is 75 whether or not the break is left out.
  level.segments = {{S::Hold, start, 5, 5}, {S::Hold, stop - start, 75, 75}, {S::Hold, total - stop, 5, 5}};
  level.noise = 0.3;
  // Each track gets its own seed, derived from the caller's, so the noises differ from one another
  // but repeat from run to run.
  level.seed = seed + 1;
  const AeroTrack intensity = MakeAeroTrack(level);
  out.take.Add(AeroChannelSignal(intensity, FourCC("int "), RecorderFullScale(intensity, FourCC("int "))));
  out.intensity = StoredTrack(*out.take.Find(FourCC("int ")));
  if (withAirflow) {
    AeroTrackSettings flow;
    flow.rate = 6250;
    // Each 40 ms slope is centred on an edge of the phonation, reaching 20 ms to either side.
    // Inside the zone the slopes take away less than 0.2 % of 0.15 dm3/s x 4.2 s = 0.63 dm3, well
    // within the 1 % the test allows.
    flow.segments = {{S::Hold, start - 20, 0, 0},
                     {S::RaisedCosine, 40, 0, 0.15},
                     {S::Hold, stop - start - 40, 0.15, 0.15},
                     {S::RaisedCosine, 40, 0.15, 0},
                     {S::Hold, total - stop - 20, 0, 0}};
    flow.noise = 0.002;
    flow.seed = seed + 2;
    const AeroTrack airflow = MakeAeroTrack(flow);
    out.take.Add(AeroChannelSignal(airflow, FourCC("oaf "), RecorderFullScale(airflow, FourCC("oaf "))));
    out.airflow = StoredTrack(*out.take.Find(FourCC("oaf ")));
  }
  // The phonation as stored: its voiced runs, from the first voiced sample to the first unvoiced.
  for (std::size_t i = 0; i < out.f0.values.size(); ++i) {
    const bool voiced = out.f0.values[i] > 0;
    const bool wasVoiced = i > 0 && out.f0.values[i - 1] > 0;
    // A run is entered with the end of the track as its provisional end. The next unvoiced sample
    // replaces it, so a run voiced to the last sample keeps the track's duration.
    if (voiced && !wasVoiced) out.runs.push_back({out.f0.TimeMs(i), out.f0.DurationMs()});
    if (!voiced && wasVoiced) out.runs.back().second = out.f0.TimeMs(i);
  }
  // The span runs from the first run to the last, breaks included. Without a voiced sample both
  // ends stay 0.
  if (!out.runs.empty()) {
    out.begin = out.runs.front().first;
    out.end = out.runs.back().second;
  }
  return out;
}

// A document archive in memory.
class MemoryArchive : public DataArchive {
 public:
  // Storing appends to bytes and loading reads from the front of it, so a test carries a document
  // over by copying bytes from a storing archive into a loading one before the first read.
  explicit MemoryArchive(bool storing) : storing_(storing) {}
  bool IsStoring() const override { return storing_; }
  // Near the end it hands over what is left and returns that smaller count, then 0 once everything
  // has been read.
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, bytes.size() - position_);
    std::copy_n(bytes.data() + position_, n, static_cast<char*>(buffer));
    position_ += n;
    return n;
  }
  bool Write(const void* data, std::size_t count) override {
    bytes.append(static_cast<const char*>(data), count);
    return true;
  }
  std::string bytes;

 private:
  bool storing_;
  std::size_t position_ = 0;
};

// The format needs one floating-point conversion and, when a text is given, a %s after it. Results
// longer than 127 characters are cut.
std::string Format(const char* format, double value, const char* text = nullptr) {
  char buffer[128];
  if (text != nullptr)
    std::snprintf(buffer, sizeof buffer, format, value, text);
  else
    std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Runs the real application with two things under the test's control: the clock, which moves only
// in Wait, and the message boxes, which are recorded in messages_ and answered with answer_.
class SustoraEngineTest : public torvi::test::ProgramEngineTest {
 protected:
  SustoraEngineTest() : ProgramEngineTest("Sustora", CreateEngine) {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    AnswerMessages([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return answer_;
    });
    // The source reads now_ at each call, so a delay passes only when a test moves now_ on, and
    // the half-second checks do not depend on the machine's speed.
    torvi::SetClockSource([this] { return now_; });
  }
  // The hook goes first, since its function may refer to locals of a test that has ended. The base
  // then closes down on the virtual clock, and the clock source, which holds this fixture, is
  // dropped before the fixture is destroyed.
  void TearDown() override {
    CPropertySheet::SetModalHook(nullptr);
    ProgramEngineTest::TearDown();
    torvi::SetClockSource(nullptr);
  }
  void Write(const VowelTake& take, const std::string& stem) { ASSERT_TRUE(take.take.Write(Path(stem))); }
  // Asked for afresh on each call, because a test may close the application and start another.
  // Null when the current engine is of another kind.
  KalimoEngineSustora* Engine() const { return dynamic_cast<KalimoEngineSustora*>(KalimoEngine::Get()); }
  // A missing table gives a text that no expected cell has, so the comparison fails with a
  // readable message instead of a null access.
  std::string Cell(int row, int column) const {
    GraphArray* table = Engine()->GetResultsTable();
    return table != nullptr ? table->GetCell(row, column) : "(no table)";
  }
  GraphLabelledCursor* Begin() const { return Engine()->GetBoundary(KalimoEngineMeasure::kBegin); }
  GraphLabelledCursor* End() const { return Engine()->GetBoundary(KalimoEngineMeasure::kEnd); }
  // Idle passes after the clock has moved on.
  void Wait(std::uint32_t ms) {
    // Moving the clock alone starts nothing: a recomputation that has fallen due is carried out in
    // the idle passes that follow.
    now_ += ms;
    app_->RunIdlePasses(5);
  }

  std::vector<std::string> messages_;
  std::uint32_t now_ = 100000;
  // OK by default; a test that expects the save prompt sets No before it opens the next document.
  int answer_ = torvi::IDOK;
};

}  // namespace

// Most measures are checked twice: closely against the stored samples over the zone actually
// found, and more loosely against the nominal values the take was built from.
TEST_F(SustoraEngineTest, TheAutomaticZoneSpansTheVowelAcrossItsShortBreakAndMeasuresIt) {
  // 40 ms is below the built-in limit of 50 ms, so the two voiced runs count as one phonation.
  const VowelTake take = MakeVowelTake(40, 2000, true);
  Write(take, "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(messages_.empty());

  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetRowCount(0), 5);
  const char* labels[] = {"Wave", "Fundamental frequency", "Intensity", "Oral airflow", "Results"};
  for (int row = 0; row < 5; ++row) EXPECT_STREQ(dm->GetRowLabel(0, row), labels[row]) << row;
  EXPECT_EQ(dm->GetGraph(0, 4, 0), engine->GetResultsTable());
  ASSERT_NE(engine->GetResultsTable(), nullptr);
  EXPECT_EQ(engine->GetResultsTable()->GetRows(), 2);
  EXPECT_EQ(engine->GetResultsTable()->GetColumns(), 6);

  // The zone: from the first voiced sample to the end of the last run, the 40 ms break bridged.
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  EXPECT_NEAR(Begin()->GetX(), take.begin, 2.0);
  EXPECT_NEAR(End()->GetX(), take.end, 2.0);
  EXPECT_EQ(engine->IsAutomatic(), 1);
  EXPECT_STREQ(Begin()->GetText(), "Begin");
  EXPECT_STREQ(End()->GetText(), "End");

  const sustora::PhonationMeasures& m = engine->GetResults();
  const double zone0 = Begin()->GetX(), zone1 = End()->GetX();
  // Cursors stand in milliseconds and the measures are in seconds. The bridged break belongs to
  // the duration, which is why it is 4.2 s and not 4.16 s.
  EXPECT_NEAR(m.duration, (take.end - take.begin) / 1000.0, 0.002);
  EXPECT_NEAR(m.duration, 4.2, 0.01);
  // The lower limit of 30 Hz keeps the zeros of the break out of the mean. Counted in, 40 ms of
  // zeros in 4200 ms would pull 220 Hz down to about 217.9 Hz, far outside the tolerance.
  const double meanF0 = TrackMeanInRange(take.f0, zone0, zone1, 30, 1200);
  EXPECT_NEAR(m.meanF0, meanF0, 0.1);
  EXPECT_NEAR(m.meanF0, 220.0, 0.5);
  EXPECT_NEAR(m.meanIntensity, TrackMeanInRange(take.intensity, zone0, zone1, 10, 120), 0.05);
  EXPECT_NEAR(m.meanIntensity, 75.0, 0.2);
  // Only outward flow counts towards the egressive volume, so noise below zero is not subtracted.
  const double volume = TrackIntegral(take.airflow, zone0, zone1, FlowSign::Positive);
  EXPECT_NEAR(m.volume, volume, volume * 0.01);
  EXPECT_NEAR(m.volume, 0.63, 0.63 * 0.01);
  EXPECT_NEAR(m.meanAirflow, m.volume / m.duration, 1e-4);

  cUnitConverter letters(1, 2, 0);
  const std::string note = letters.GetNoteName(m.meanF0);
  // 220 Hz is A3 in scientific pitch notation; the name expected here has an octave number one
  // lower, and the F0 cell must show the same one.
  EXPECT_EQ(note, "A2");
  EXPECT_EQ(Cell(0, 0), "Analysis zone [" + Format("%.1f", zone0 / 1000) + " ; " + Format("%.1f", zone1 / 1000) + " s]");
  // The blank at the end of "Mean F0 " is part of the text compared.
  const char* headings[] = {"Duration", "Mean F0 ", "Mean Intensity", "Egressive Volume", "Mean Oral Airflow"};
  for (int c = 1; c < 6; ++c) EXPECT_EQ(Cell(0, c), headings[c - 1]) << c;
  EXPECT_EQ(Cell(1, 1), Format("%.3f s.", m.duration));
  EXPECT_EQ(Cell(1, 2), Format("%.1f Hz (%s)", m.meanF0, note.c_str()));
  EXPECT_EQ(Cell(1, 3), Format("%.1f dB", m.meanIntensity));
  EXPECT_EQ(Cell(1, 4), Format("%.3f dm3", m.volume));
  EXPECT_EQ(Cell(1, 5), Format("%.3f dm3/s", m.meanAirflow));
}

// Follows one delayed recomputation through the virtual clock: put off by each further move,
// carried out once, and then the same for a zone whose cursors have changed places.
TEST_F(SustoraEngineTest, ACursorMoveRebuildsTheTableOnceHalfASecondAfterTheLastChange) {
  Write(MakeVowelTake(40, 2000, true), "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  // Opening the document has already built the table, so the later checks count from this number
  // and not from zero.
  const int built = engine->GetResultsBuildCount();
  ASSERT_GE(built, 1);
  EXPECT_FALSE(engine->GetAction(engine->GetRecomputeAction())->IsPending()) << "built with the pages";
  const std::string before = Cell(1, 1);
  // Lowered here so that the check after the drags shows that the moves themselves marked the
  // document as modified.
  Document()->SetModifiedFlag(FALSE);

  // Three drags 200 ms apart: nothing until 500 ms after the last.
  GraphLabelledCursor* begin = Begin();
  const float first = begin->GetX();
  for (int move = 1; move <= 3; ++move) {
    // SetX only places the cursor; the call after it delivers the event that a drag would send,
    // and that event clears the automatic flag and starts the delay.
    begin->SetX(first + 100.0f * move);
    engine->OnCursorMoved(begin);
    // After the third wait 600 ms have passed since the first move but only 200 since the last. A
    // delay counted from the first move would have rebuilt the table by then.
    Wait(200);
    EXPECT_EQ(engine->GetResultsBuildCount(), built) << move;
  }
  EXPECT_EQ(engine->IsAutomatic(), 0);
  EXPECT_TRUE(Document()->IsModified());
  Wait(299);  // 499 ms after the last move
  EXPECT_EQ(engine->GetResultsBuildCount(), built);
  EXPECT_EQ(Cell(1, 1), before);
  // This brings the time since the last move to 501 ms, just past the half second.
  Wait(2);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
  EXPECT_NEAR(engine->GetResults().duration, (End()->GetX() - begin->GetX()) / 1000.0f, 1e-4);
  EXPECT_EQ(Cell(1, 1), Format("%.3f s.", engine->GetResults().duration));
  Wait(5000);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1) << "once";

  // "End" dragged before "Begin": the same cells as the zone in order.
  const std::string inOrder[] = {Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4), Cell(1, 5)};
  const float b = begin->GetX(), e = End()->GetX();
  // The cursors swap places, so "Begin" now stands at the later time. One event is enough for both
  // moves, since the measures are taken from the positions when the delay runs out.
  End()->SetX(b);
  begin->SetX(e);
  engine->OnCursorMoved(End());
  Wait(501);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 2);
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cell(1, c), inOrder[c - 1]) << c;
}

// Stores a zone, loads it back into the same engine and checks that loading counts as a change by
// hand: the flag falls and one recomputation is scheduled.
TEST_F(SustoraEngineTest, LoadingBothKeysClearsTheAutomaticFlagAndSchedulesOneRecomputation) {
  Write(MakeVowelTake(40, 2000, true), "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  ASSERT_EQ(engine->IsAutomatic(), 1);
  // Placed without the event on purpose, so the flag is still 1 before loading and its fall can
  // only come from LoadDocument.
  Begin()->SetX(1000);
  End()->SetX(3000);
  MemoryArchive stored(true);
  ASSERT_EQ(engine->StoreDocument(stored), 1);
  EXPECT_EQ(engine->IsAutomatic(), 1) << "a drag without its event changes no flag";

  const int built = engine->GetResultsBuildCount();
  MemoryArchive loaded(false);
  // A second archive starts reading at position 0 and reports that it is loading, which the
  // storing one cannot do.
  loaded.bytes = stored.bytes;
  ASSERT_EQ(engine->LoadDocument(loaded), 1);
  EXPECT_EQ(engine->IsAutomatic(), 0);
  ASSERT_NE(Begin(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 1000);
  EXPECT_FLOAT_EQ(End()->GetX(), 3000);
  EXPECT_TRUE(engine->GetAction(engine->GetRecomputeAction())->IsPending());
  Wait(400);
  EXPECT_EQ(engine->GetResultsBuildCount(), built);
  // 400 + 101 = 501 ms after loading, so the recomputation is now due.
  Wait(101);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
  // From 1000 to 3000 ms is 2.0 s.
  EXPECT_NEAR(engine->GetResults().duration, 2.0, 1e-4);
  Wait(1000);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
}

// Goes through a real file and a second start of the application, so nothing kept in memory can
// stand in for what was saved.
TEST_F(SustoraEngineTest, TheDocumentKeepsTheZoneAndReopensMeasuredWithoutAutomaticZone) {
  Write(MakeVowelTake(40, 2000, true), "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  Begin()->SetX(1200);
  End()->SetX(2700);
  Engine()->OnCursorMoved(End());
  ASSERT_TRUE(Document()->OnSaveDocument(Path("vowel.kyl").c_str()));
  // Reads the file apart from the engine, which pins the names of the two keys as well as their
  // values.
  DataExperiment saved;
  ASSERT_EQ(saved.Load(Path("vowel.kyl").c_str()), 1);
  char text[64] = {};
  ASSERT_TRUE(saved.GetString("CURSORBEGIN", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 1200);
  ASSERT_TRUE(saved.GetString("CURSOREND", text, sizeof text));
  EXPECT_FLOAT_EQ(std::stof(text), 2700);
  // Closes the first application, so the next Start builds its state from the file. Pointers to
  // the old engine or its cursors must not be used after this.
  app_.reset();

  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  ASSERT_NE(Begin(), nullptr);
  EXPECT_FLOAT_EQ(Begin()->GetX(), 1200);
  EXPECT_FLOAT_EQ(End()->GetX(), 2700);
  EXPECT_EQ(engine->IsAutomatic(), 0);
  EXPECT_NEAR(engine->GetResults().duration, 1.5, 1e-4) << "measured with the pages";
  // Opening measures the stored zone directly, so nothing may be left waiting for the half second,
  // unlike a load into a document already open.
  EXPECT_FALSE(engine->GetAction(engine->GetRecomputeAction())->IsPending());
  EXPECT_EQ(Cell(0, 0), "Analysis zone [1.2 ; 2.7 s]");
}

// The sheet changes only the length; the engine then has to find the zone again, move the cursors
// at once and let the table follow after the delay.
TEST_F(SustoraEngineTest, ANewBreakLengthFromTheOptionsSheetGivesTheTableOfTheNewZone) {
  // A 40 ms break 1500 ms into the vowel: bridged at 50 ms, a split at 30 ms.
  const VowelTake take = MakeVowelTake(40, 1500, true);
  Write(take, "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  // The break splits the vowel into about 1500 ms before it and 4200 - 1500 - 40 = 2660 ms after
  // it, so the second run is clearly the longer one.
  ASSERT_EQ(take.runs.size(), 2u);
  EXPECT_NEAR(Begin()->GetX(), take.begin, 2.0);
  EXPECT_NEAR(End()->GetX(), take.end, 2.0);
  const int built = engine->GetResultsBuildCount();

  // Plays the user while OnOptions has the sheet open, so it has to be set before that call. The
  // page is made active first, then edited and confirmed.
  CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    ASSERT_EQ(sheet.GetPageCount(), 5) << "the boundary page and four scale pages";
    EXPECT_EQ(sheet.GetPage(0)->GetCaption(), "Auto Detection");
    sheet.SetActivePage(0);
    sheet.GetPage(0)->SetDlgItemText(CDlgPropCursorAuto::IDC_LENGTH, "30");
    sheet.PressButton(torvi::IDOK);
  });
  engine->OnOptions();
  EXPECT_FLOAT_EQ(engine->GetVoiceBreakSettings().maxBreakMs, 30.0f);
  // The page raises the flag for a new length and the engine lowers it once it has acted, so a
  // later visit to the sheet does not repeat the detection.
  EXPECT_EQ(engine->GetVoiceBreakSettings().changed, 0) << "consumed";
  EXPECT_EQ(engine->IsAutomatic(), 1);
  // The longer run, after the break.
  EXPECT_NEAR(Begin()->GetX(), take.runs[1].first, 2.0);
  EXPECT_NEAR(End()->GetX(), take.runs[1].second, 2.0);
  // The cursors have already moved but no time has passed on the virtual clock, so the table is
  // still the old one.
  EXPECT_EQ(engine->GetResultsBuildCount(), built);
  Wait(501);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
  // Only the run after the break is measured now, about 2.66 s.
  EXPECT_NEAR(engine->GetResults().duration, (take.runs[1].second - take.runs[1].first) / 1000.0, 0.002);
  EXPECT_EQ(Cell(1, 1), Format("%.3f s.", engine->GetResults().duration));
}

// The rows and columns depend on the take, so the same engine has to lose the airflow parts for
// one document and get them back for the next.
TEST_F(SustoraEngineTest, ATakeWithoutAirflowHasFourRowsAndATableOfFourColumns) {
  Write(MakeVowelTake(40, 2000, true), "with");
  Write(MakeVowelTake(40, 2000, false), "without");
  ASSERT_TRUE(Start({Path("without.kyl")}));
  KalimoEngineSustora* engine = Engine();
  EXPECT_EQ(engine->HasAirflowRow(), 0);
  ASSERT_EQ(Manager()->GetRowCount(0), 4);
  EXPECT_STREQ(Manager()->GetRowLabel(0, 3), "Results");
  ASSERT_NE(engine->GetResultsTable(), nullptr);
  EXPECT_EQ(Manager()->GetGraph(0, 3, 0), engine->GetResultsTable());
  // Six columns less the two that need airflow, volume and mean airflow.
  EXPECT_EQ(engine->GetResultsTable()->GetColumns(), 4);
  EXPECT_EQ(engine->GetResults().volume, 0);
  EXPECT_NE(Cell(1, 2).find(" Hz ("), std::string::npos);

  // The next open with airflow has its five rows again. The automatic zone was a change: the
  // save prompt comes first.
  answer_ = torvi::IDNO;
  // Opened in the running application, without a new Start, so the engine pointer taken above
  // still serves and the layout has to change within one engine.
  ASSERT_TRUE(app_->OpenDocumentFile(Path("with.kyl").c_str()));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(engine->HasAirflowRow(), 1);
  ASSERT_EQ(Manager()->GetRowCount(0), 5);
  EXPECT_STREQ(Manager()->GetRowLabel(0, 3), "Oral airflow");
  EXPECT_EQ(engine->GetResultsTable()->GetColumns(), 6);
}

// Starts without a recording to see the commands switched off, then opens one and follows the zone
// through losing a cursor, finding it again and being moved by hand.
TEST_F(SustoraEngineTest, AMissingCursorLeavesNoResultAndCommandsFollowTheSpeech) {
  ASSERT_TRUE(Start({}));
  KalimoEngineSustora* engine = Engine();
  // No recording: the program's commands are off, the others keep the framework's state.
  for (UINT id : {5002u, 5020u, 5032u, 5045u, 5050u, 5200u, 5310u, 57600u, 57603u, 57604u, 57607u, 57609u}) {
    // A new state object for each id, so the outcome for one command cannot carry over to the
    // next.
    CCmdUI state(id);
    engine->OnUpdateCommandUI(&state);
    EXPECT_FALSE(state.IsEnabled()) << id;
  }
  // Recording has to stay available without speech, since it is a way to obtain some.
  CCmdUI record(torvi::engine::kCmdRecord);
  engine->OnUpdateCommandUI(&record);
  EXPECT_TRUE(record.IsEnabled());

  Write(MakeVowelTake(40, 2000, true), "vowel");
  ASSERT_TRUE(app_->OpenDocumentFile(Path("vowel.kyl").c_str()));
  CCmdUI automatic(5200);
  engine->OnUpdateCommandUI(&automatic);
  EXPECT_TRUE(automatic.IsEnabled());

  // The Action menu: the program's two items before the base's.
  CMenu* bar = engine->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // Submenus count from 0, so 3 is the fourth menu of the bar; a menu put in before it would shift
  // this index.
  CMenu* action = bar->GetSubMenu(3);
  ASSERT_NE(action, nullptr);
  std::string text;
  action->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Automatic boundaries\tA");
  action->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Manual &Selection\tS");

  // With one cursor gone the table says so and computes nothing.
  engine->DeleteBoundary(KalimoEngineMeasure::kEnd);
  // Built directly, without the half-second delay, to see the table while the cursor is missing.
  engine->BuildResultsTable();
  EXPECT_EQ(Cell(0, 0), "[no result]");
  // The table keeps its six columns and only its cells are emptied, headings aside.
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(1, c), "") << c;
  // The measures go back to zero, so values of the earlier zone cannot be taken for current ones.
  EXPECT_EQ(engine->GetResults().duration, 0);

  // Command 5200 finds the zone again; its table follows half a second later.
  const int built = engine->GetResultsBuildCount();
  // The argument is the command's place among the program's own, not its id: 0 stands for 5200
  // here.
  engine->OnProgramCommand(0);
  ASSERT_NE(End(), nullptr);
  EXPECT_EQ(engine->IsAutomatic(), 1);
  Wait(501);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
  // The whole vowel is about 4.2 s, so more than 4 s shows that both runs were joined again.
  EXPECT_GT(engine->GetResults().duration, 4.0f);

  // The right-button menu: "Automatic boundaries" only while the zone is not the automatic one.
  CMenu popup;
  popup.CreatePopupMenu();
  engine->AddContextMenuItems(&popup, 0, 0, 0, 0, 0, Manager());
  // Looks through every item, because the menu may hold others and only the absence of 5200
  // matters.
  for (int i = 0; i < popup.GetMenuItemCount(); ++i) EXPECT_NE(popup.GetMenuItemID(i), 5200u) << i;
  // Moving the cursor with its event makes the zone a manual one, which is what brings the menu
  // item back.
  End()->SetX(3000);
  engine->OnCursorMoved(End());
  // A fresh menu, so that the items added to the first one cannot be counted here.
  CMenu manual;
  manual.CreatePopupMenu();
  engine->AddContextMenuItems(&manual, 0, 0, 0, 0, 0, Manager());
  ASSERT_GT(manual.GetMenuItemCount(), 0);
  EXPECT_EQ(manual.GetMenuItemID(0), 5200u);
}

// Tries three selections in turn, none, an empty one and a real one; only the last may move the
// cursors.
TEST_F(SustoraEngineTest, TheManualZoneTakesTheSelectionAndIsMeasuredHalfASecondLater) {
  Write(MakeVowelTake(40, 2000, true), "vowel");
  ASSERT_TRUE(Start({Path("vowel.kyl")}));
  KalimoEngineSustora* engine = Engine();
  const float begin = Begin()->GetX(), end = End()->GetX();
  // Without a selection: the base's message, the zone stays.
  Graph2D::ClearSelection();
  // The refusal returns 0 and shows the message, and the zone with its automatic flag stays as it
  // was.
  EXPECT_EQ(engine->OnManualZone(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "No selection available");
  EXPECT_FLOAT_EQ(Begin()->GetX(), begin);
  EXPECT_EQ(engine->IsAutomatic(), 1);

  Graph2DRegistry* registry = Graph2D::GetGraph2DRegistry();
  // The selection is written straight into the shared registry, as if it had been dragged on the
  // waveform row.
  registry->selectionOwner = engine->GetRowGraph(FourCC("wave"));
  // A selection of no length is ignored.
  registry->selectionStart = registry->selectionEnd = 1500;
  // Start and end are both 1500 ms. Taking them would set a zone of zero length, so neither the
  // cursors nor the schedule may change.
  engine->OnManualZone();
  EXPECT_FLOAT_EQ(End()->GetX(), end);
  EXPECT_FALSE(engine->GetAction(engine->GetRecomputeAction())->IsPending());

  registry->selectionStart = 1000;
  registry->selectionEnd = 3500;
  const int built = engine->GetResultsBuildCount();
  engine->OnManualZone();
  EXPECT_FLOAT_EQ(Begin()->GetX(), 1000);
  EXPECT_FLOAT_EQ(End()->GetX(), 3500);
  EXPECT_EQ(engine->IsAutomatic(), 0);
  Wait(501);
  EXPECT_EQ(engine->GetResultsBuildCount(), built + 1);
  // From 1000 to 3500 ms is 2.5 s, and the heading shows the same bounds in seconds with one
  // decimal.
  EXPECT_NEAR(engine->GetResults().duration, 2.5, 1e-4);
  EXPECT_EQ(Cell(0, 0), "Analysis zone [1.0 ; 3.5 s]");
}

TEST_F(SustoraEngineTest, APhonationCutByTheEndOfTheRecordingLeavesTheMiddleOfTheWindow) {
  // Voiced from 500 ms to the last sample: no run ended, so none is a candidate.
  VowelTake take = MakeVowelTake(40, 2000, false);
  // Only the F0 signal is made anew. The track, runs, begin and end kept in the take still
  // describe the vowel built first, so this test uses nothing of them but the duration.
  AeroTrackSettings f0;
  f0.rate = 25000;
  // 500 ms unvoiced and voiced for all the rest, so the track is as long as before and no unvoiced
  // sample follows the run.
  f0.segments = {{S::Hold, 500, 0, 0}, {S::Hold, take.f0.DurationMs() - 500, 220, 220}};
  const AeroTrack voicedToTheEnd = MakeAeroTrack(f0);
  take.take.Add(AeroChannelSignal(voicedToTheEnd, FourCC("f0  "), RecorderFullScale(voicedToTheEnd, FourCC("f0  "))));
  Write(take, "cut");
  // The shared window is static and could still hold the range of an earlier test; freeing it lets
  // this start set its own.
  SharedTimeWindow::Free();
  ASSERT_TRUE(Start({Path("cut.kyl")}));
  float t0 = 0, t1 = 0;
  ASSERT_TRUE(SharedTimeWindow::Get(t0, t1));
  ASSERT_NE(Begin(), nullptr);
  ASSERT_NE(End(), nullptr);
  // The fallback takes the middle half of the visible window: for a window from 0 to 5000 ms the
  // cursors would stand at 1250 and 3750 ms.
  EXPECT_FLOAT_EQ(Begin()->GetX(), t0 + 0.25f * (t1 - t0));
  EXPECT_FLOAT_EQ(End()->GetX(), t0 + 0.75f * (t1 - t0));
  // The fallback still counts as the automatic zone, although no phonation was found.
  EXPECT_EQ(Engine()->IsAutomatic(), 1);
}
