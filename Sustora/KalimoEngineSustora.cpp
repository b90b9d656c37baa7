/*
 * Lays out the signal rows with a results row under them, keeps a zone between two boundary
 * cursors and measures the signals inside it. FetchSignals must run before BuildPages, because the
 * presence of airflow decides the number of rows. BuildPages places an automatic zone when a
 * cursor is missing and builds the table at once; later zone changes only stamp one delayed
 * action, which builds a new table and fills it. The automatic_ flag tells how the zone was last
 * set, and settings_ is shared by pointer with the boundary page.
 */
#include "KalimoEngineSustora.h"

#include <algorithm>
#include <cfloat>

#include "CCmdUI.h"
#include "CMenu.h"
#include "DisplayManager.h"
#include "DlgPropCursorAuto.h"
#include "DspUnitConv.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "KalimoDlgPropertySheet.h"
#include "LibRegistry.h"
#include "SharedTimeWindow.h"

using namespace torvi::engine;

namespace {

const FOURCC kWave = FourCC("wave"), kF0 = FourCC("f0  "), kInt = FourCC("int "), kOaf = FourCC("oaf ");

constexpr int kAutomaticText = 4931;
constexpr int kManualText = 4932;
constexpr int kManualContextText = 4934;
constexpr int kZoneText = 2811;
constexpr int kNoResultText = 3002;
constexpr float kTableHeight = 0.1f;
// The column headings of the results table, from column 1.
constexpr int kHeadings[] = {2310, 3041, 3042, 16104, 3043};

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineSustora(); }

KalimoEngineSustora::KalimoEngineSustora() {
  AddChannel(kWave, ChannelDeclaration::kRequired);
  AddChannel(kInt, ChannelDeclaration::kRequired);
  AddChannel(kF0, ChannelDeclaration::kRequired);
  AddChannel(kOaf, ChannelDeclaration::kOptional);
  SetDocType("KYL", LoadText(16000).c_str());
  SetSignalRows({{kWave, 0, 2101, "", true}, {kF0, 1, 2102, "Hz", true}, {kInt, 2, 2103, "dB", true},
                 {kOaf, 3, 2104, "dm3/s", true}});
  PlaceRows();
  UseNoteNames();
  UseKeyTable(16500,
              {{'A', false, kCmdAutomaticBoundaries},
               {'M', false, kCmdMeasures},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
  if (LibRegistry* registry = GetRegistry()) sustora::ReadVoiceBreakSettings(*registry, settings_);
  // The number kept in recompute_ serves every later stamp and cancel. The callback captures this,
  // so it must not run once the engine is gone; the destructor cancels it through ClearAll.
  recompute_ = AddDelayedAction(kRecomputeDelayMs, [this] { BuildResultsTable(); });
}

// The page goes first because it holds a pointer to settings_. The destructor is defined here,
// where the page's class is complete, as the unique_ptr to it requires.
KalimoEngineSustora::~KalimoEngineSustora() {
  boundaryPage_.reset();
  ClearAll();
}

void KalimoEngineSustora::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}

// ---- page 0 ----

void KalimoEngineSustora::PlaceRows() {
  // Speech, F0, intensity, [airflow,] results.
  SetPageRows(airflowRow_ ? 5 : 4);
  // Rows count from 0, so the results come last: row 4 of 5 with airflow, row 3 of 4 without.
  SetResultsRow(airflowRow_ ? 4 : 3);
}

void KalimoEngineSustora::Initialize(DisplayManager* dm) {
  // The flag is 1 from construction; a document opened before the view was made has set it.
  PlaceRows();
  KalimoEngineMeasure::Initialize(dm);
}

// Any of the four pointers may be null, and their users test for it. A missing airflow also
// removes its row, so the rows are placed again to move the results row up.
void KalimoEngineSustora::FetchSignals() {
  speech_ = GetRowSignal(kWave);
  f0_ = GetRowSignal(kF0);
  intensity_ = GetRowSignal(kInt);
  airflow_ = GetRowSignal(kOaf);
  airflowRow_ = airflow_ != nullptr ? 1 : 0;
  PlaceRows();
}

void KalimoEngineSustora::BuildPages() {
  DeleteResultsTable();
  PlaceRows();
  if (GetDisplayManager() != nullptr) SetPage(0, "", airflowRow_ ? 5 : 4, 1, TRUE);
  BuildSignalRows();
  // A zone that already has both cursors, such as one read from a document, is kept; if one is
  // missing, both are placed anew.
  if (GetBoundary(kBegin) == nullptr || GetBoundary(kEnd) == nullptr) {
    AutoZone();
    automatic_ = 1;
  }
  BuildResultsTable();
  // The table has just been built, so a recomputation still pending would only build it again.
  CancelAction(recompute_);
  UpdateTitles();
}

// ---- the zone ----

bool KalimoEngineSustora::FindLongestVoicedRun(float* begin, float* end) const {
  return f0_ != nullptr && sustora::FindLongestVoicedRun(*f0_, settings_.maxBreakMs, begin, end);
}

void KalimoEngineSustora::AutoZone() {
  GraphSignal* graph = GetRowGraph(kWave);
  if (graph == nullptr) return;
  float t0 = 0, t1 = 0;
  if (!SharedTimeWindow::Get(t0, t1)) graph->GetTimeWindow(t0, t1);
  // The middle half of the time window is the fallback: a window of 0 to 4000 ms gives 1000 to
  // 3000. FindLongestVoicedRun overwrites the two values only when it succeeds, so its answer need
  // not be tested.
  float begin = t0 + 0.25f * (t1 - t0);
  float end = t0 + 0.75f * (t1 - t0);
  FindLongestVoicedRun(&begin, &end);
  SetBeginCursor(begin);
  SetEndCursor(end);
  SetModified(1);
  automatic_ = 1;
}

void KalimoEngineSustora::SetBeginCursor(float t) {
  // The range test is negated as a whole so that a NaN is refused too. A refused time leaves the
  // boundary as it was.
  if (GetRowGraph(kWave) == nullptr || speech_ == nullptr || !(t >= 0 && t <= speech_->GetDuration())) return;
  SetBoundary(kBegin, t);
}

void KalimoEngineSustora::SetEndCursor(float t) {
  if (GetRowGraph(kWave) == nullptr || speech_ == nullptr || !(t >= 0 && t <= speech_->GetDuration())) return;
  SetBoundary(kEnd, t);
}

// Each change stamps the same action again, so a drag of many moves leads to one rebuild after the
// last of them.
void KalimoEngineSustora::ScheduleRecompute() { StampAction(recompute_); }

void KalimoEngineSustora::OnProgramCommand(int index) {
  if (index == static_cast<int>(kCmdAutomaticBoundaries - kCmdProgramFirst)) {
    OnCommand5200();
    return;
  }
  KalimoEngineMeasure::OnProgramCommand(index);
}

void KalimoEngineSustora::OnCommand5200() {
  AutoZone();
  automatic_ = 1;
  ScheduleRecompute();
}

int KalimoEngineSustora::OnManualZone() {
  if (!KalimoEngineMeasure::OnManualZone()) return 0;
  automatic_ = 0;
  // Both start at 0, so if no selection is written into them the test for an empty range ends the
  // command with the cursors unmoved.
  float start = 0, end = 0;
  Graph2D::GetSelection(start, end);
  if (start >= end) return 1;
  SetBoundary(kBegin, start);
  SetBoundary(kEnd, end);
  if (GetBoundary(kBegin) != nullptr && GetBoundary(kEnd) != nullptr) {
    ScheduleRecompute();
    // The zone is the document's: closing must offer to save it.
    SetModified(1);
  }
  return 1;
}

int KalimoEngineSustora::OnCursorMoved(GraphMarker* marker) {
  KalimoEngineMeasure::OnCursorMoved(marker);
  GraphLabelledCursor* begin = GetBoundary(kBegin);
  GraphLabelledCursor* end = GetBoundary(kEnd);
  // Only the zone's own two cursors count here; moving one of them makes the zone a manual one.
  if (marker != nullptr && begin != nullptr && end != nullptr && (marker == begin || marker == end)) {
    ScheduleRecompute();
    automatic_ = 0;
    SetModified(1);
  }
  return 1;
}

int KalimoEngineSustora::OnOptionsApply() {
  if (settings_.changed) {
    settings_.changed = 0;
    // The new zone comes without a cursor move: its table is scheduled as for command 5200.
    AutoZone();
    ScheduleRecompute();
  }
  return KalimoEngineMeasure::OnOptionsApply();
}

// ---- results ----

void KalimoEngineSustora::ComputeMeasures(float t0, float t1) {
  results_ = sustora::ComputePhonationMeasures(f0_, intensity_, airflow_, t0, t1);
}

// Gives the table only while Graph still has it registered, so callers must be ready for null even
// after a build.
GraphArray* KalimoEngineSustora::GetResultsTable() const {
  return table_ != nullptr && Graph::IsRegistered(table_) ? table_ : nullptr;
}

void KalimoEngineSustora::DeleteResultsTable() {
  if (GraphArray* table = GetResultsTable()) {
    // The cells of page 0 that hold the table are emptied before the delete; otherwise the page
    // would keep a pointer to a freed graph.
    if (DisplayManager* dm = GetDisplayManager(); dm != nullptr && dm->GetPageCount() > 0) {
      for (int row = 0; row < dm->GetRowCount(0); ++row)
        if (dm->GetGraph(0, row, 0) == table) dm->SetGraph(0, row, 0, nullptr, FALSE);
    }
    delete table;
  }
  table_ = nullptr;
}

void KalimoEngineSustora::BuildResultsTable() {
  DeleteResultsTable();
  ++resultsBuilds_;
  DisplayManager* dm = GetDisplayManager();
  const int row = GetResultsRow();
  if (dm != nullptr && dm->GetPageCount() > 0 && row >= 0 && row < dm->GetRowCount(0)) {
    // Row 0 takes the headings and row 1 the values. Six columns use all five headings; four
    // columns stop after the first three, leaving out volume and mean airflow.
    table_ = new GraphArray(2, airflowRow_ ? 6 : 4);
    SetRowGraph(0, row, table_, nullptr, kTableHeight);
    for (int c = 1; c < table_->GetColumns(); ++c) table_->SetCell(0, c, "%s", LoadText(kHeadings[c - 1]).c_str());
  }
  FillResults();
}

void KalimoEngineSustora::FillResults() {
  GraphLabelledCursor* beginCursor = GetBoundary(kBegin);
  GraphLabelledCursor* endCursor = GetBoundary(kEnd);
  GraphArray* table = GetResultsTable();
  if (beginCursor == nullptr || endCursor == nullptr) {
    // Nothing is measured over a zone with a missing end.
    results_ = sustora::PhonationMeasures();
    if (table != nullptr) {
      table->SetCell(0, 0, "%s", LoadText(kNoResultText).c_str());
      for (int c = 0; c < table->GetColumns(); ++c) table->SetCell(1, c, "%s", "");
    }
    return;
  }
  float b = beginCursor->GetX();
  float e = endCursor->GetX();
  // The cursors may have been dragged past each other, and the measures need the earlier time
  // first or the duration would be negative.
  if (b > e) std::swap(b, e);
  ComputeMeasures(b, e);
  if (table == nullptr) return;
  // Cursor positions are in ms and shown in s: cursors at 1200 and 3700 give "[1.2 ; 3.7 s]" and a
  // duration of "2.500 s.".
  table->SetCell(0, 0, "%s [%.1f ; %.1f s]", LoadText(kZoneText).c_str(), static_cast<double>(b / 1000.0f),
                 static_cast<double>(e / 1000.0f));
  table->SetCell(1, 0, "%s", "");
  table->SetCell(1, 1, "%.3f s.", static_cast<double>(results_.duration));
  cUnitConverter* notes = GetNoteNames();
  table->SetCell(1, 2, "%.1f Hz (%s)", static_cast<double>(results_.meanF0),
                 notes != nullptr ? notes->GetNoteName(results_.meanF0) : "");
  table->SetCell(1, 3, "%.1f dB", static_cast<double>(results_.meanIntensity));
  // The table's own column count is tested, so the airflow cells are written only where they
  // exist.
  if (table->GetColumns() > 4) {
    table->SetCell(1, 4, "%.3f dm3", static_cast<double>(results_.volume));
    table->SetCell(1, 5, "%.3f dm3/s", static_cast<double>(results_.meanAirflow));
  }
}

// Brings the engine back to having no signals, zone or results. The pending action is cancelled so
// that no table is built afterwards for what was cleared.
void KalimoEngineSustora::ClearAll() {
  DeleteResultsTable();
  DeleteBoundary(kBegin);
  DeleteBoundary(kEnd);
  speech_ = f0_ = intensity_ = airflow_ = nullptr;
  automatic_ = 0;
  results_ = sustora::PhonationMeasures();
  CancelAction(recompute_);
}

void KalimoEngineSustora::ClearProgram() { ClearAll(); }

// ---- documents ----

int KalimoEngineSustora::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  float t = 0;
  // Each position is optional. With both cursors set, a later BuildPages keeps this zone instead
  // of placing an automatic one.
  if (GetDocFloat("CURSORBEGIN", &t)) SetBoundary(kBegin, t);
  if (GetDocFloat("CURSOREND", &t)) SetBoundary(kEnd, t);
  if (GetBoundary(kBegin) != nullptr && GetBoundary(kEnd) != nullptr) {
    ScheduleRecompute();
    automatic_ = 0;
  }
  return result;
}

int KalimoEngineSustora::StoreDocument(DataArchive& archive) {
  if (GraphLabelledCursor* begin = GetBoundary(kBegin)) SetDocFloat("CURSORBEGIN", begin->GetX());
  if (GraphLabelledCursor* end = GetBoundary(kEnd)) SetDocFloat("CURSOREND", end->GetX());
  return KalimoEngineMeasure::StoreDocument(archive);
}

// ---- record ----

void KalimoEngineSustora::OnRecord() { RecordWith(kRecordArguments); }

// ---- menus and command states ----

void KalimoEngineSustora::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdAutomaticBoundaries, LoadText(kAutomaticText).c_str());
    menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualText).c_str());
  }
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

void KalimoEngineSustora::AddProgramContextItems(CMenu* menu, int, int, int) {
  float start = 0, end = 0;
  if (Graph2D::GetSelection(start, end) != nullptr)
    menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualContextText).c_str());
  if (!automatic_) menu->AppendMenu(MF_STRING, kCmdAutomaticBoundaries, LoadText(kAutomaticText).c_str());
}

void KalimoEngineSustora::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  const bool needsSpeech = IsTakeCommand(id) || id == kCmdPlayback || id == kCmdInformation || id == kCmdMeasures ||
                           id == kCmdAutomaticBoundaries;
  if (needsSpeech) {
    state->Enable(speech_ != nullptr ? TRUE : FALSE);
    return;
  }
  KalimoEngineMeasure::OnUpdateCommandUI(state);
}

// ---- sheets ----

int KalimoEngineSustora::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  // The boundary page goes with every graph's properties.
  boundaryPage_ = std::make_unique<CDlgPropCursorAuto>(&settings_);
  // The sheet gets a plain pointer while boundaryPage_ keeps ownership. Making a new page deletes
  // the previous one, so no sheet may still be using that.
  if (sheet != nullptr) sheet->AddPage(boundaryPage_.get());
  return KalimoEngineMeasure::AddPropertyPages(sheet, page, row, column);
}

void KalimoEngineSustora::AddProgramOptionPages(CDlgKalimoPropertySheet* sheet) {
  boundaryPage_ = std::make_unique<CDlgPropCursorAuto>(&settings_);
  if (sheet != nullptr) sheet->AddPage(boundaryPage_.get());
}

void KalimoEngineSustora::DeleteProgramPages() { boundaryPage_.reset(); }
