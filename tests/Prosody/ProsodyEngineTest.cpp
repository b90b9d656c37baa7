// The prosody engine in its application, driven offscreen: a speech-only recording opened (the F0
// range asked once, the missing channels derived, two pages laid out, the automatic zone), the
// document keys it saves and reads back, the zone from the pauses and from a selection, the
// statistics half a second after the last change (virtual clock), the settings flows, titles,
// readout and command states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CPropertyPage.h"
#include "CPropertySheet.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "CommonStrings.h"
#include "DataCurve.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "DspUnitConv.h"
#include "Graph2D.h"
#include "Graph2DRegistry.h"
#include "GraphArray.h"
#include "GraphCursor.h"
#include "GraphCurve.h"
#include "GraphCurveItem.h"
#include "GraphDistrib.h"
#include "GraphSignal.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoEngineProsody.h"
#include "ProsodyApp.h"
#include "ProsodySpeech.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

using ProsodyEngineTest = ProsodyApp;

// Drives the prosody engine through whole application runs on recordings the tests write
// themselves. WriteSpeech puts a recording in the test folder and leaves its description in
// speech_, Start opens it, and the checks read the engine, the display manager and the row labels.
// Tests that open several documents reset app_ before the next Start, so anything needed later is
// copied out first. The fixture's now_, rangeAsked_ and messages_ carry the virtual time, the
// number of range questions and the messages shown. The two helpers here look into a saved
// document's keys without the engine.
DataExperiment SavedKeys(const std::string& path) {
  DataExperiment keys;
  EXPECT_EQ(keys.Load(path.c_str()), 1);
  return keys;
}

// Only GetString's return value counts: zero means the key is missing. The text read is thrown
// away.
bool HasKey(const DataExperiment& keys, const char* key) {
  char text[128];
  return keys.GetString(key, text, sizeof text) != 0;
}

}  // namespace

TEST_F(ProsodyEngineTest, ASpeechOnlyRecordingOpensWithItsChannelsPagesAndAutomaticZone) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(rangeAsked_, 1);
  ASSERT_NE(engine->GetSpeech(), nullptr);
  ASSERT_NE(engine->GetF0(), nullptr);
  ASSERT_NE(engine->GetIntensity(), nullptr);
  ASSERT_NE(engine->GetPauses(), nullptr);
  // Four signals are the speech and the three channels derived from it: F0, intensity and pauses.
  EXPECT_EQ(engine->GetSignalCount(), 4) << "the derived channels join the document";
  EXPECT_EQ(engine->IsF0FromFile(), 0);

  DisplayManager* dm = Manager();
  ASSERT_EQ(dm->GetPageCount(), 2);
  ASSERT_EQ(dm->GetRowCount(0), 4);
  EXPECT_EQ(RowLabel(0), "Wave");
  EXPECT_EQ(RowLabel(1), "Melody");
  EXPECT_EQ(RowLabel(2), "Intensity non calibrated") << "the derived intensity is relative";
  EXPECT_TRUE(engine->GetIntensity()->IsIntensityUncalibrated());
  EXPECT_EQ(RowLabel(3), "Pause");
  EXPECT_EQ(dm->GetRowGraph(0, 0), static_cast<Graph*>(engine->GetSpeechGraph()));
  EXPECT_EQ(dm->GetRowGraph(0, 2), static_cast<Graph*>(engine->GetIntensityGraph()));
  EXPECT_EQ(dm->GetRowGraph(0, 3), static_cast<Graph*>(engine->GetPauseGraph()));
  GraphCurve* melody = engine->GetMelodyGraph();
  ASSERT_NE(melody, nullptr);
  ASSERT_EQ(dm->GetRowGraph(0, 1), static_cast<Graph*>(melody));
  ASSERT_EQ(melody->GetCurveCount(), 3);
  EXPECT_EQ(melody->GetCurve(0)->color, RGB(128, 128, 128));
  EXPECT_EQ(melody->GetCurve(1)->color, RGB(128, 0, 128));
  EXPECT_EQ(melody->GetCurve(2)->color, RGB(255, 0, 255));
  EXPECT_EQ(melody->GetCurve(2)->drawMode, 3);
  // The third curve has as many points as there are targets, which ties it to them; the checks
  // above fix the drawing order, since curves are found by index.
  EXPECT_EQ(melody->GetCurve(2)->GetCount(), engine->GetTargets()->GetCount());
  int unit = 0;
  float low = 0, high = 0;
  melody->GetVerticalScale(unit, low, high);
  // The top is checked as a range because it follows from the measured melody: it must lie above
  // 180 Hz, yet stay below 400 Hz.
  EXPECT_GT(high, 180.0f);
  EXPECT_LT(high, 400.0f) << "an automatic top fits the melody";

  // The results page: three tables and two distributions, the prosogram's cell left to it.
  ASSERT_EQ(dm->GetRowCount(1), 3);
  GraphArray* f0 = engine->GetF0Table();
  ASSERT_NE(f0, nullptr);
  // The arguments are page, row and column, so (1, 0, 0) and (1, 0, 1) are the table and the
  // distribution side by side in the first row of the results page.
  EXPECT_EQ(dm->GetGraph(1, 0, 0), static_cast<Graph*>(f0));
  EXPECT_EQ(dm->GetGraph(1, 0, 1), static_cast<Graph*>(engine->GetF0Distribution()));
  EXPECT_EQ(dm->GetGraph(1, 2, 1), static_cast<Graph*>(engine->GetPauseDistribution()));
  EXPECT_STREQ(f0->GetCell(1, 0), "Mean");
  EXPECT_STREQ(f0->GetCell(7, 0), "Range");
  EXPECT_STREQ(f0->GetCell(0, 2), "\xbd tones");
  // The unit must start at index 5, as in a text like "150.0 Hz". A cell without the unit gives
  // npos and fails, so this also shows that a value was measured.
  EXPECT_EQ(std::string(f0->GetCell(1, 1)).find(" Hz"), 5u) << "the zone measured: " << f0->GetCell(1, 1);
  EXPECT_STREQ(engine->GetIntensityTable()->GetCell(0, 1), "Parts without silence");
  GraphArray* pause = engine->GetPauseTable();
  EXPECT_STREQ(pause->GetCell(2, 0), "%");
  EXPECT_STREQ(pause->GetCell(0, 3), "Total");
  EXPECT_STREQ(dm->GetLabel(1, 1, 1), "Prosogram");
  EXPECT_STREQ(dm->GetLabel(1, 2, 0), "Pause");

  // The zone runs from the end of the leading pause to the start of the trailing one.
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(engine->IsZoneAutomatic());
  EXPECT_STREQ(zone->GetText(), "");
  // The zone comes from detected pauses, while speech_ holds the times the recording was built
  // with, so the two may differ by up to 25 ms.
  EXPECT_NEAR(zone->GetX(), speech_.phonations.front().startMs, 25);
  EXPECT_NEAR(zone->GetX() + zone->GetWidth(), speech_.phonations.back().endMs, 25);
  EXPECT_EQ(engine->GetStatisticsCount(), 1) << "computed while the pages were built";
  // A stamp of zero means no recomputation is waiting, so later idle passes have nothing to do for
  // this document.
  EXPECT_EQ(engine->GetRecomputeStamp(), 0u);
}

// Each case writes its own pause channel beside the same recording, so the expected bounds are
// exact times and don't depend on pause detection.
TEST_F(ProsodyEngineTest, TheZoneFromThePausesSpansTheSpeechOrElseTheWholeRecording) {
  WriteSpeech("speech", ProsodySpeech());
  const float duration = static_cast<float>(speech_.DurationMs());
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> steps;  // (from ms, pause state)
    bool zone;
    float a, b;
  };
  // A step holds from its time until the next one, with 1 for pause. In the second case the pause
  // ends at 400, another runs from 1200 to 1500, and the last begins at 3500: the zone is 400 to
  // 3500, with the inner pause inside it. If there is no pause, or nothing but pause, the zone is
  // the whole recording.
  const Case cases[] = {
      {"speech from the first sample", {{0, 0}, {3000, 1}}, true, 0, 3000},
      {"a leading and a trailing pause", {{0, 1}, {400, 0}, {1200, 1}, {1500, 0}, {3500, 1}}, true, 400, 3500},
      {"speech to the last sample", {{0, 1}, {400, 0}}, true, 400, duration},
      {"no pause at all", {{0, 0}}, true, 0, duration},
      {"all pause", {{0, 1}}, true, 0, duration},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The channel must be on disk before Start, which then loads it instead of deriving one.
    WritePauses("speech", c.steps);
    ASSERT_TRUE(Start({Path("speech.wa1")}));
    KalimoEngineProsody* engine = Engine();
    ASSERT_NE(engine->GetPauses(), nullptr) << "the recording's own pause channel";
    EXPECT_TRUE(engine->IsZoneAutomatic());
    GraphZone* zone = engine->GetZone();
    ASSERT_EQ(zone != nullptr, c.zone);
    if (zone != nullptr) {
      EXPECT_NEAR(zone->GetX(), c.a, 1);
      EXPECT_NEAR(zone->GetX() + zone->GetWidth(), c.b, 1);
    }
    // Set again by the command: the same zone, still automatic, the document modified.
    engine->OnProgramCommand(0);
    EXPECT_EQ(engine->GetZone() != nullptr, c.zone);
    EXPECT_TRUE(engine->IsZoneAutomatic());
    EXPECT_TRUE(Document()->IsModified());
    // The document is closed before the next case replaces its pause channel.
    app_.reset();
  }
}

TEST_F(ProsodyEngineTest, ASelectionBecomesTheZoneAndTheStatisticsFollowHalfASecondLater) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  ASSERT_EQ(engine->GetStatisticsCount(), 1);
  // Opening may leave the document or the engine marked as modified, so both marks are cleared;
  // what is found below then comes from the zone command alone.
  Document()->SetModifiedFlag(FALSE);
  engine->SetModified(0);

  // The selection is given by its two ends, the zone by start and width: 200 to 900 becomes X 200
  // and width 700.
  Select(200, 900);
  ASSERT_TRUE(app_->GetView()->OnCommand(5310, 0));
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_STREQ(zone->GetText(), "Zone");
  EXPECT_FLOAT_EQ(zone->GetX(), 200);
  EXPECT_FLOAT_EQ(zone->GetWidth(), 700);
  EXPECT_FALSE(engine->IsZoneAutomatic());
  EXPECT_TRUE(Document()->IsModified());
  // The wait must be longer than 500 ms: at exactly 500 the count stays 1, and one more
  // millisecond makes it 2. The idle passes are needed as well, since the test's clock only moves
  // when now_ is changed.
  now_ += 500;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetStatisticsCount(), 1) << "not before more than 500 ms";
  now_ += 1;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetStatisticsCount(), 2);
  // Long after the delay the count is still 2, so one change leads to one computation and not to
  // one in every idle pass.
  now_ += 5000;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetStatisticsCount(), 2) << "once";

  // Moving the zone stamps again; the context menu then offers the automatic boundaries.
  zone->SetX(400);
  // The engine is told of the move by this call, as SetX is made directly on the zone; the delay
  // then starts afresh and the count reaches 3 after 501 ms.
  engine->OnCursorMoved(zone);
  now_ += 501;
  app_->RunIdlePasses(5);
  EXPECT_EQ(engine->GetStatisticsCount(), 3);
  CMenu menu;
  menu.CreatePopupMenu();
  engine->AddContextMenuItems(&menu, 0, 0, 0, 0, 0, Manager());
  // Only the first two places are fixed; more items may follow them.
  ASSERT_GE(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuItemID(0), 5310u);
  EXPECT_EQ(menu.GetMenuItemID(1), 5200u);

  // Without a selection the base says so, and the zone stays.
  Graph2D::ClearSelection();
  // The number of earlier messages is kept so that exactly one new message can be shown to come
  // from the call below.
  const std::size_t shown = messages_.size();
  EXPECT_EQ(engine->OnManualZone(), 0);
  ASSERT_EQ(messages_.size(), shown + 1);
  EXPECT_EQ(messages_.back(), "No selection available");
  EXPECT_EQ(engine->GetZone(), zone);
}

TEST_F(ProsodyEngineTest, TheDocumentKeepsSettingsZoneAndTargets) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  ASSERT_NE(engine->GetZone(), nullptr);
  // Start, width and target values are copied now, because the engine that holds them is gone once
  // app_ is reset.
  const float zoneStart = engine->GetZone()->GetX(), zoneWidth = engine->GetZone()->GetWidth();
  const unsigned targetCount = engine->GetTargets()->GetCount();
  ASSERT_GT(targetCount, 2u);
  const float firstTarget = engine->GetTargets()->GetX(0);
  ASSERT_TRUE(Document()->OnSaveDocument(Path("speech.kod").c_str()));
  {
    // The program detected the F0: its settings go with the document, with the zone and targets.
    const DataExperiment keys = SavedKeys(Path("speech.kod"));
    // These keys cover the F0 detection, the zone, the pause settings and the targets. The targets
    // are stored as a count, TARGETS, and numbered entries that begin with targ0.
    for (const char* key : {"F0LOWESTPITCH", "F0HIGHESTPITCH", "F0ZCRTHRSHOLD", "F0NRJTHRSHOLD", "CURSORPOS",
                            "CURSORDURATION", "PAUSEMODE", "PAUSETHRESHOLD", "MOMELSTEPMS", "TARGETS", "targ0"})
      EXPECT_TRUE(HasKey(keys, key)) << key;
    // Starting from zero makes a key that can't be read fail the comparison with 300.
    float high = 0;
    keys.GetFloat("F0HIGHESTPITCH", &high);
    EXPECT_FLOAT_EQ(high, 300);
    int count = 0;
    keys.GetInt("TARGETS", &count);
    EXPECT_EQ(count, static_cast<int>(targetCount));
  }
  app_.reset();

  // Reopened: the F0 comes from the file (no range asked), the zone and the targets from the keys.
  rangeAsked_ = 0;
  ASSERT_TRUE(Start({Path("speech.kod")}));
  engine = Engine();
  EXPECT_EQ(rangeAsked_, 0);
  EXPECT_EQ(engine->IsF0FromFile(), 1);
  ASSERT_NE(engine->GetZone(), nullptr);
  EXPECT_NEAR(engine->GetZone()->GetX(), zoneStart, 0.01);
  EXPECT_NEAR(engine->GetZone()->GetWidth(), zoneWidth, 0.01);
  // The zone was automatic when it was saved, but once read back from its keys it counts as a set
  // zone, so the pauses no longer decide it.
  EXPECT_FALSE(engine->IsZoneAutomatic());
  ASSERT_NE(engine->GetTargets(), nullptr);
  EXPECT_EQ(engine->GetTargets()->GetCount(), targetCount);
  EXPECT_NEAR(engine->GetTargets()->GetX(0), firstTarget, 0.01);
  EXPECT_NE(engine->GetMelody(), nullptr);

  // Without a zone and with the F0 from the file, neither the zone's nor the F0's keys are saved.
  Select(100, 50);
  engine->GetZone()->SetSelected(FALSE);
  // Deleting the zone must also make the engine forget it, since the save that follows asks the
  // engine again and has to leave out both zone keys.
  delete engine->GetZone();
  ASSERT_TRUE(Document()->OnSaveDocument(Path("speech.kod").c_str()));
  const DataExperiment keys = SavedKeys(Path("speech.kod"));
  // The F0 settings describe a detection by the program. Here the F0 was loaded from the file, so
  // its range isn't written, while the targets still are.
  for (const char* key : {"CURSORPOS", "CURSORDURATION", "F0LOWESTPITCH", "F0HIGHESTPITCH"})
    EXPECT_FALSE(HasKey(keys, key)) << key;
  EXPECT_TRUE(HasKey(keys, "TARGETS"));
}

TEST_F(ProsodyEngineTest, StoredTargetsAreReadAsTheFileHasThem) {
  WriteSpeech("speech", ProsodySpeech());
  const float duration = static_cast<float>(speech_.DurationMs());
  // The count goes into TARGETS as it stands, whatever the number of entries; expected lists the
  // pairs of time and Hz that must remain, in the order the engine must hold them.
  struct Case {
    const char* name;
    int count;
    std::vector<const char*> targets;
    std::vector<std::pair<float, float>> expected;
  };
  // The stored count isn't relied on: a million with three entries gives three targets. An entry
  // counts only if both numbers are finite and read to their end, so "1000,abc" and "1e3x,150" are
  // dropped. In the third case -10 and 99999 ms lie outside the speech, and the other three are
  // sorted into 500, 1500, 2500.
  const Case cases[] = {
      {"a count far above the keys", 1000000, {"500,120", "1500,170", "2500,130"},
       {{500, 120}, {1500, 170}, {2500, 130}}},
      {"a value that is not a number", 3, {"500,120", "nan,200", "2500,130"}, {{500, 120}, {2500, 130}}},
      {"out of order and out of the speech", 5, {"2500,130", "500,120", "1500,170", "-10,150", "99999,150"},
       {{500, 120}, {1500, 170}, {2500, 130}}},
      {"text around the numbers", 3, {"500,120", "1000,abc", "1e3x,150"}, {{500, 120}}},
  };
  // A saved document: its channels beside it, its keys replaced by each case's.
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  ASSERT_TRUE(Document()->OnSaveDocument(Path("speech.kod").c_str()));
  app_.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh key set replaces the whole saved one, so no target of an earlier case can remain in
    // the file.
    DataExperiment keys;
    keys.SetInt("TARGETS", c.count);
    for (std::size_t i = 0; i < c.targets.size(); ++i)
      keys.SetString(("targ" + std::to_string(i)).c_str(), c.targets[i]);
    ASSERT_TRUE(keys.Save(Path("speech.kod").c_str()));
    ASSERT_TRUE(Start({Path("speech.kod")}));
    KalimoEngineProsody* engine = Engine();
    ASSERT_NE(engine->GetTargets(), nullptr);
    const DataCurve& targets = *engine->GetTargets();
    ASSERT_EQ(targets.GetCount(), c.expected.size()) << "MOMEL does not run over stored targets";
    for (unsigned i = 0; i < targets.GetCount(); ++i) {
      EXPECT_FLOAT_EQ(targets.GetX(i), c.expected[i].first) << i;
      EXPECT_FLOAT_EQ(targets.GetY(i), c.expected[i].second) << i;
      EXPECT_LT(targets.GetX(i), duration);
    }
    ASSERT_NE(engine->GetMelody(), nullptr);
    // The melody is rebuilt from the targets that were kept, so at the first target's time it must
    // come within 2 Hz of that target.
    EXPECT_NEAR(engine->GetMelody()->GetValueAtTime(c.expected[0].first), c.expected[0].second, 2);
    app_.reset();
  }
}

TEST_F(ProsodyEngineTest, AZoneFromTheFileIsKeptWithinTheSpeech) {
  WriteSpeech("speech", ProsodySpeech());
  const float duration = static_cast<float>(speech_.DurationMs());
  // Position and width are kept as text so that nan and inf can be written just as a file might
  // hold them.
  struct Case {
    const char* start;
    const char* width;
    bool zone;
    float a, b;
  };
  // Clipping works on the two ends and not on the width: -200 with width 700 ends at 500, so the
  // zone becomes 0 to 500. A start of 1000 with width 99999 is cut at the end of the speech. A
  // width of zero or less, or a value that isn't finite, gives no zone at all.
  const Case cases[] = {
      {"-200", "700", true, 0, 500},     {"1000", "99999", true, 1000, duration}, {"1000", "0", false, 0, 0},
      {"1000", "-50", false, 0, 0},      {"nan", "500", false, 0, 0},             {"1000", "inf", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.width);
    DataExperiment keys;
    keys.SetString("CURSORPOS", c.start);
    keys.SetString("CURSORDURATION", c.width);
    ASSERT_TRUE(keys.Save(Path("speech.kod").c_str()));
    ASSERT_TRUE(Start({Path("speech.kod")}));
    GraphZone* zone = Engine()->GetZone();
    if (!c.zone) {
      // No zone from the file: the automatic one from the pauses.
      EXPECT_TRUE(Engine()->IsZoneAutomatic());
    } else {
      ASSERT_NE(zone, nullptr);
      EXPECT_FALSE(Engine()->IsZoneAutomatic());
      EXPECT_NEAR(zone->GetX(), c.a, 0.01);
      EXPECT_NEAR(zone->GetX() + zone->GetWidth(), c.b, 0.01);
    }
    app_.reset();
  }
}

TEST_F(ProsodyEngineTest, OptionsRecomputeWhatChangedAndCancelChangesNothing) {
  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  // Saving first makes every later Start load the F0 from the file, which the IsF0FromFile checks
  // need as their starting point.
  ASSERT_TRUE(Document()->OnSaveDocument(Path("speech.kod").c_str()));
  app_.reset();
  struct Case {
    const char* name;
    bool f0, pause;
  };
  const Case cases[] = {{"neither", false, false}, {"F0", true, false}, {"pauses", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start({Path("speech.kod")}));
    KalimoEngineProsody* engine = Engine();
    ASSERT_EQ(engine->IsF0FromFile(), 1);
    engine->SetModified(0);
    // The ids and the pause pointer are noted beforehand, because a recomputed channel shows
    // itself by a change in them.
    const int f0Id = engine->GetF0Id(), pauseId = engine->GetPausesId();
    const DataSignal* pauses = engine->GetPauses();
    // The change marks are set by hand in place of a settings page. OnOptionsApply recomputes only
    // what is marked and clears both marks, so a second apply wouldn't repeat the work.
    engine->SetF0SettingsChanged(c.f0 ? 1 : 0);
    engine->GetPauseSettings().changed = c.pause ? 1 : 0;
    engine->OnOptionsApply();
    EXPECT_EQ(engine->GetF0Id() != f0Id, c.f0);
    EXPECT_EQ(engine->IsF0FromFile(), c.f0 ? 0 : 1);
    // Either a new pointer or a new id counts as a new channel, since a new object may be given
    // the address of the one just freed.
    EXPECT_EQ(engine->GetPauses() != pauses || engine->GetPausesId() != pauseId, c.pause);
    EXPECT_EQ(engine->IsModified() != 0, c.f0 || c.pause);
    EXPECT_EQ(engine->GetRecomputeStamp() != 0, c.f0 || c.pause);
    EXPECT_EQ(engine->IsF0SettingsChanged(), 0);
    EXPECT_EQ(engine->GetPauseSettings().changed, 0);
    // The rows show the new channels.
    if (c.f0) {
      ASSERT_NE(engine->GetMelodyGraph(), nullptr);
      // The row must hold the engine's current graph; one left over from before the recomputation
      // would still show the old F0.
      EXPECT_EQ(Manager()->GetRowGraph(0, 1), static_cast<Graph*>(engine->GetMelodyGraph()));
    }
    if (c.pause) {
      ASSERT_NE(engine->GetPauseGraph(), nullptr);
      EXPECT_EQ(engine->GetPauseGraph()->GetSignal(), engine->GetPauses());
    }
    app_.reset();
  }

  // The melody row's sheet: Cancel after its F0 page was shown changes nothing; OK recomputes the
  // F0 of the file, since the page was shown.
  for (const int answer : {torvi::IDCANCEL, torvi::IDOK}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(Start({Path("speech.kod")}));
    KalimoEngineProsody* engine = Engine();
    engine->SetModified(0);
    const int f0Id = engine->GetF0Id();
    // Page 0, row 1, column 0 is the melody row. The same three numbers go to AddPropertyPages and
    // OnPropertiesClosed, so that all the calls speak of one graph.
    CDlgKalimoPropertySheet sheet("Melody", engine, 0, 1, 0);
    engine->AddPropertyPages(&sheet, 0, 1, 0);
    ASSERT_EQ(sheet.GetPageCount(), 1);
    // The hook presses the button in place of a user, as DoModal would otherwise wait for one. The
    // former hook is put back right after the call.
    auto previous = CPropertySheet::SetModalHook([&](CPropertySheet& s) { s.PressButton(answer); });
    const int result = sheet.DoModal();
    CPropertySheet::SetModalHook(previous);
    // The page counts as shown after either answer, so it is the flag passed to OnPropertiesClosed
    // that separates OK from Cancel: 1 recomputes, 0 leaves the F0 and its id alone.
    EXPECT_EQ(engine->IsF0PageShown(), 1);
    engine->OnPropertiesClosed(result == torvi::IDOK ? 1 : 0, 0, 1, 0);
    const bool ok = answer == torvi::IDOK;
    EXPECT_EQ(engine->GetF0Id() != f0Id, ok);
    EXPECT_EQ(engine->IsModified() != 0, ok);
    EXPECT_EQ(engine->IsF0FromFile(), ok ? 0 : 1);
    app_.reset();
  }
}

// The intensity row says whether its levels are calibrated by the channel's own mark, whatever
// their size: a recorded intensity of 5 dB is calibrated, a relative one of 70 dB is not.
TEST_F(ProsodyEngineTest, TheIntensityLabelFollowsTheChannelsCalibration) {
  struct Case {
    bool uncalibrated;
    float level;
    const char* label;
  } cases[] = {{false, 5, "Intensity"}, {true, 70, "Intensity non calibrated"}, {false, 70, "Intensity"}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case has a name of its own, so an intensity file written for one case is never picked
    // up by another.
    const std::string name = "recorded" + std::to_string(i++);
    WriteSpeech(name, ProsodySpeech());
    const float duration = static_cast<float>(speech_.DurationMs());
    DataCurve curve;
    // Two points at the same level, at the start and at the end, make a flat channel as long as
    // the speech.
    curve.AddPoint(0, c.level, 1);
    curve.AddPoint(duration, c.level, 1);
    DataSignal intensity(FourCC("int "), static_cast<unsigned>(speech_.sampleRate), duration, &curve, 0);
    ASSERT_TRUE(intensity.IsValid());
    // The mark is set before writing, since the program learns of it only from the file.
    intensity.SetIntensityUncalibrated(c.uncalibrated);
    ASSERT_EQ(intensity.WriteWSIGFile(Path(name + ".int").c_str()), 0);
    ASSERT_TRUE(Start({Path(name + ".wa1")}));
    // An id of -1 tells that the intensity wasn't derived by the program, so the label really
    // speaks of the recorded channel.
    EXPECT_EQ(Engine()->GetIntensityId(), -1) << "the recorded channel is kept";
    EXPECT_EQ(RowLabel(2), c.label);
    app_.reset();
  }
}

TEST_F(ProsodyEngineTest, TitlesReadoutAndCommandStates) {
  // No document: the commands that need speech are disabled, the others left to the base.
  ASSERT_TRUE(Start({}));
  // With no document these commands have nothing to work on; below, with a recording open, several
  // of the same ids are enabled.
  for (UINT id : {5002u, 5020u, 5026u, 5030u, 5032u, 5045u, 5050u, 5200u, 5310u, 57600u, 57603u, 57604u, 57607u,
                  57609u})
    EXPECT_FALSE(Enabled(id)) << id;
  for (UINT id : {5001u, 57606u}) EXPECT_TRUE(Enabled(id)) << id;
  CMenu view;
  view.CreatePopupMenu();
  Engine()->AddViewMenuItems(&view);
  // The program's own items must come first in the menus, as the checks go by position.
  EXPECT_EQ(view.GetMenuItemID(0), 5040u);
  EXPECT_EQ(view.GetMenuItemID(1), 5041u);
  CMenu action;
  action.CreatePopupMenu();
  Engine()->AddActionMenuItems(&action);
  EXPECT_EQ(action.GetMenuItemID(0), 5200u);
  EXPECT_EQ(action.GetMenuItemID(1), 5310u);
  app_.reset();

  // A steady vowel without silences: its derived intensity is relative.
  WriteSpeech("vowel", SteadyVowel());
  ASSERT_TRUE(Start({Path("vowel.wa1")}));
  EXPECT_EQ(RowLabel(2), "Intensity non calibrated");
  for (UINT id : {5002u, 5050u, 5200u, 5310u, 57603u}) EXPECT_TRUE(Enabled(id)) << id;
  app_.reset();

  WriteSpeech("speech", ProsodySpeech());
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngineProsody* engine = Engine();
  // This command works as a switch: the first call creates the measuring cursor, and the second,
  // at the end of the test, removes it.
  engine->OnMeasures();
  GraphCursor* cursor = engine->GetMeasureCursor();
  ASSERT_NE(cursor, nullptr);
  struct Case {
    float t;
    bool pause;
  };
  // 700 ms lies in speech and 1300 ms in a pause, so both texts of the pause row are seen.
  for (const Case c : {Case{700, false}, Case{1300, true}}) {
    SCOPED_TRACE(c.t);
    cursor->SetX(c.t);
    // The labels are rewritten when the engine hears of the move, so the call must follow SetX.
    engine->OnCursorMoved(cursor);
    char expected[128];
    // The expected number is read at the position the cursor reports, through the same channel the
    // row shows, so the check covers the text and its decimals and not the signal itself.
    std::snprintf(expected, sizeof expected, "Wave = %.3f",
                  static_cast<double>(engine->GetSpeech()->GetValueAtTime(cursor->GetX())));
    EXPECT_EQ(RowLabel(0), expected);
    // The Hz value is used twice, as the number and for the note name in brackets, so both must
    // belong to the same instant.
    const float hz = engine->GetMelody()->GetValueAtTime(cursor->GetX());
    std::snprintf(expected, sizeof expected, "Melody = %.2f Hz [%s]", static_cast<double>(hz),
                  engine->GetNoteNames()->GetNoteName(hz));
    EXPECT_EQ(RowLabel(1), expected);
    std::snprintf(expected, sizeof expected, "Intensity = %.1f dB",
                  static_cast<double>(engine->GetIntensity()->GetValueAtTime(cursor->GetX())));
    EXPECT_EQ(RowLabel(2), expected);
    EXPECT_EQ(RowLabel(3), c.pause ? "Pause detected" : "Pause not detected");
  }
  engine->OnMeasures();  // the cursor goes, the titles come back
  EXPECT_EQ(RowLabel(1), "Melody");
  EXPECT_EQ(RowLabel(3), "Pause");
}

TEST_F(ProsodyEngineTest, TheF0RangeIsAskedOnItsPageInAModalSheetExceptWhilePrinting) {
  WriteSpeech("speech", ProsodySpeech());
  // With the chooser taken away, the engine has to ask through its own sheet, which the hook below
  // answers.
  KalimoEngineProsody::SetF0RangeChooser(nullptr);
  std::vector<std::string> captions;
  std::vector<std::string> pages;
  // The caption and the page classes are collected while the sheet is open, since the sheet exists
  // only during the call; OK then lets the opening go on.
  auto previous = CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    captions.push_back(sheet.GetCaption());
    for (int i = 0; i < sheet.GetPageCount(); ++i) pages.push_back(sheet.GetPage(i)->GetRuntimeClassName());
    sheet.PressButton(torvi::IDOK);
  });
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0], " ");
  EXPECT_EQ(pages, std::vector<std::string>{"CKalimoDlgSettingsF0detection"});
  EXPECT_EQ(Engine()->IsF0PageShown(), 1);
  EXPECT_NE(Engine()->GetF0(), nullptr);
  app_.reset();

  // No one is there to answer a print: the current settings are used, without a sheet.
  KalimoEngine::SetUnattended(true);
  ASSERT_TRUE(Start({Path("speech.wa1")}));
  KalimoEngine::SetUnattended(false);
  CPropertySheet::SetModalHook(previous);
  // The hook was still in place during the second opening, so a count that stays at 1 proves no
  // sheet came up, while the F0 was derived all the same.
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_NE(Engine()->GetF0(), nullptr);
}
