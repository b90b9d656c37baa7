/*
 * Ties the signals, the markers and the results table together. FetchSignals looks the signals up
 * by channel code, BuildPages puts back the markers of a loaded document, and the commands place
 * or move markers and then recompute. The measures are computed from times_, not from the markers,
 * so code that moves a marker must write its time there as well before ComputeResults. Markers and
 * table can die with their graphs, so they are reached through Live and GetResultsTable, which
 * give null for a dead one. A search runs in a fixed order: peak, zones, results.
 */
#include "KalimoEngineEffigra.h"

#include "CCmdUI.h"
#include "CMenu.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "GraphZone.h"
#include "SharedTimeWindow.h"
#include "UserMessage.h"

using namespace torvi::engine;

namespace {

const FOURCC kWave = FourCC("wave"), kInt = FourCC("int "), kIop = FourCC("iop "), kOaf = FourCC("oaf "),
             kF0 = FourCC("f0  ");

constexpr int kResultsRow = 4;
constexpr int kPressureRow = 1;
constexpr int kPressureText = 16105;
constexpr int kIntensityText = 3042;
constexpr int kF0Text = 3041;
constexpr int kAirflowText = 3043;
constexpr int kNoPeakText = 16310;
constexpr int kNoSelectionText = 4520;
constexpr const char* kMarkerFace = "Arial";
constexpr int kMarkerPoints = 8;

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineEffigra(); }

KalimoEngineEffigra::KalimoEngineEffigra() {
  AddChannel(kWave, ChannelDeclaration::kRequired);
  AddChannel(kInt, ChannelDeclaration::kRequired);
  AddChannel(kIop, ChannelDeclaration::kRequired);
  AddChannel(kOaf, ChannelDeclaration::kOptional);
  AddChannel(kF0, ChannelDeclaration::kOptional);
  SetDocType("KOB", LoadText(16000).c_str());
  // Rows 0 to 3 and 5 take signals, which leaves row 4 (kResultsRow) free for the table that
  // Initialize puts there.
  SetPageRows(6);
  SetSignalRows({{kWave, 0, 2101, "", true},
                 {kIop, kPressureRow, 2106, "hPa", true},
                 {kInt, 2, 2103, "dB", true},
                 {kOaf, 3, 2104, "dm3/s", true},
                 {kF0, 5, 2102, "Hz", false}});
  SetResultsRow(kResultsRow);
  UseNoteNames();
  UseKeyTable(16500,
              {{'A', false, kCmdAdjust},
               {'M', false, kCmdMeasures},
               {'N', false, kCmdNewPeak},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdZonesFromSelection}},
              true);
}

// ClearProgram comes first because it still blanks cells of the table. The table is then taken out
// of its row before it is deleted, so that the display manager keeps no pointer to a deleted
// graph; the row is emptied only if it still holds this very table.
KalimoEngineEffigra::~KalimoEngineEffigra() {
  ClearProgram();
  if (GetResultsTable() != nullptr) {
    DisplayManager* dm = GetDisplayManager();
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kResultsRow &&
        dm->GetGraph(0, kResultsRow, 0) == table_)
      dm->SetGraph(0, kResultsRow, 0, nullptr, FALSE);
    delete table_;
  }
  // A table that was no longer registered has already been destroyed elsewhere: its pointer is
  // just dropped, since a delete here would be the second one.
  table_ = nullptr;
}

void KalimoEngineEffigra::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}

// ---- page 0 and the results table ----

void KalimoEngineEffigra::Initialize(DisplayManager* dm) {
  KalimoEngineMeasure::Initialize(dm);
  if (dm == nullptr) return;
  // The table is built when none is alive, so a repeated call keeps the present one with its
  // values. In both cases it is put into its row again below.
  if (GetResultsTable() == nullptr) {
    table_ = new GraphArray(4, 9);
    const int headings[] = {kPressureText, kIntensityText, kAirflowText, 16108, 16109, 16110, kF0Text, 16111};
    const char* units[] = {"hPa", "dB", "dm3/s", "dB/hPa", "dB/(hPa.dm3/s)", "hPa/(dm3/s)", "Hz", "dm3/s"};
    // Column 0 is kept for the row headings, so column c takes entry c - 1 of both lists: column 4
    // gets 16108 and "dB/hPa". A new column needs an entry in each list and a higher bound in the
    // loops over columns 1 to 8.
    for (int c = 1; c < 9; ++c) {
      table_->SetCell(0, c, "%s", LoadText(headings[c - 1]).c_str());
      table_->SetCell(1, c, "%s", units[c - 1]);
    }
    table_->SetCell(1, 0, "%s", LoadText(2320).c_str());
    table_->SetCell(2, 0, "%s", "val.");
    table_->SetCell(3, 0, "%s", "t");
    ClearValueRows();
  }
  SetRowGraph(0, kResultsRow, table_, nullptr, 0, dm);
}

// The registration is asked for with the bare pointer, before anything of the table is read,
// because table_ may still hold the address of a table that is gone.
GraphArray* KalimoEngineEffigra::GetResultsTable() const {
  return table_ != nullptr && Graph::IsRegistered(table_) ? table_ : nullptr;
}

// Blanks the value and time rows and leaves the headings of rows 0 and 1. Does nothing without a
// live table, so it can be called at any stage, even from the destructor.
void KalimoEngineEffigra::ClearValueRows() {
  if (GetResultsTable() == nullptr) return;
  for (int c = 1; c < 9; ++c) {
    table_->SetCell(2, c, "%s", " ");
    table_->SetCell(3, c, "%s", " ");
  }
}

// The base builds the pages first, because the setters below need the row graphs to attach their
// markers to. The results are computed in either case, with or without markers from a document.
void KalimoEngineEffigra::BuildPages() {
  KalimoEngineMeasure::BuildPages();
  if (markersFromDocument_) {
    // The setters write into times_ themselves, so the document's times are read from a copy. A
    // time or width of 0 means that there is no such marker.
    const effigra::Markers stored = times_;
    if (stored.peak > 0) SetPeakCursor(stored.peak);
    if (stored.intensityStart > 0 && stored.intensityWidth > 0)
      SetIntensityZone(stored.intensityStart, stored.intensityWidth);
    if (stored.airflowStart > 0 && stored.airflowWidth > 0) SetAirflowZone(stored.airflowStart, stored.airflowWidth);
  }
  ComputeResults();
  // The flag holds for one build: a later one does not put the document's markers in again.
  markersFromDocument_ = 0;
  UpdateTitles();
}

// The pointers are borrowed: this class forgets them in ClearProgram and does not delete them. The
// optional airflow and F0 may be null, so their users must check.
void KalimoEngineEffigra::FetchSignals() {
  speech_ = GetRowSignal(kWave);
  intensity_ = GetRowSignal(kInt);
  pressure_ = GetRowSignal(kIop);
  airflow_ = GetRowSignal(kOaf);
  f0_ = GetRowSignal(kF0);
  EqualiseLengths();
}

// The pressure sets the length and the other signals are changed in place to match it, so that a
// time found on one signal can be used on another. With a pressure of 2000 ms, an intensity of
// 1990 ms is padded and one of 2010 ms is cut.
void KalimoEngineEffigra::EqualiseLengths() {
  if (pressure_ == nullptr) return;
  const float duration = pressure_->GetDuration();
  for (DataSignal* signal : {speech_, intensity_, airflow_, f0_})
    if (signal != nullptr) effigra::EqualiseLength(*signal, duration);
}

// ---- markers ----

GraphMarker* KalimoEngineEffigra::Live(MarkerRole role) const {
  // The serial is compared along with the pointer, since a new marker may be created at the
  // address of one that has died.
  GraphMarker* marker = markers_[role];
  return marker != nullptr && Graph2D::IsMarkerAlive(marker, serials_[role]) ? marker : nullptr;
}

void KalimoEngineEffigra::DeleteMarker(MarkerRole role) {
  // Markers die with the last two-dimensional graph: only a live one is deleted here.
  if (GraphMarker* marker = Live(role)) delete marker;
  // The slot is emptied even when the marker had already died, so no stale address stays behind.
  markers_[role] = nullptr;
  serials_[role] = 0;
}

// Overwrites the slot without deleting what it held: DeleteMarker must have run for the role
// before. The serial is read now, while the marker is known to exist.
void KalimoEngineEffigra::Keep(MarkerRole role, GraphMarker* marker) {
  markers_[role] = marker;
  serials_[role] = marker != nullptr ? marker->GetSerial() : 0;
}

// The casts here and below rely on the setters: the peak role is given a GraphLabelledCursor and
// the other three roles a GraphZone.
GraphLabelledCursor* KalimoEngineEffigra::GetPeakCursor() const {
  return static_cast<GraphLabelledCursor*>(Live(kRolePeak));
}
GraphZone* KalimoEngineEffigra::GetIntensityZone() const { return static_cast<GraphZone*>(Live(kRoleIntensity)); }
GraphZone* KalimoEngineEffigra::GetF0Zone() const { return static_cast<GraphZone*>(Live(kRoleF0)); }
GraphZone* KalimoEngineEffigra::GetAirflowZone() const { return static_cast<GraphZone*>(Live(kRoleAirflow)); }

GraphZone* KalimoEngineEffigra::MakeZone(int captionId, float t, float w, Graph2D* owner) {
  return new GraphZone(LoadText(captionId).c_str(), t, w, "ms", kMarkerFace, kMarkerPoints, owner);
}

// Replaces the cursor by a new object, so a pointer got earlier from GetPeakCursor is no longer
// valid. A time of 0 or less removes the cursor. Without a pressure graph neither the cursor nor
// its time changes.
void KalimoEngineEffigra::SetPeakCursor(float t) {
  GraphSignal* graph = GetRowGraph(kIop);
  if (graph == nullptr) return;
  DeleteMarker(kRolePeak);
  if (t > 0) {
    times_.peak = t;
    Keep(kRolePeak, new GraphLabelledCursor(LoadText(kPressureText).c_str(), t, "ms", kMarkerFace, kMarkerPoints, graph));
  } else {
    times_.peak = 0;
  }
}

// Sets the F0 zone along with the intensity zone, at the same start and width; the user can move
// it apart afterwards (OnCursorMoved). A start or width of 0 or less removes both zones and zeroes
// their times.
void KalimoEngineEffigra::SetIntensityZone(float t, float w) {
  GraphSignal* graph = GetRowGraph(kInt);
  if (graph == nullptr) return;
  DeleteMarker(kRoleIntensity);
  DeleteMarker(kRoleF0);
  if (t > 0 && w > 0) {
    times_.intensityStart = times_.f0Start = t;
    times_.intensityWidth = times_.f0Width = w;
    Keep(kRoleIntensity, MakeZone(kIntensityText, t, w, graph));
    // Without an F0 graph the F0 zone shows on every time graph.
    Keep(kRoleF0, MakeZone(kF0Text, t, w, GetRowGraph(kF0)));
  } else {
    times_.intensityStart = times_.intensityWidth = times_.f0Start = times_.f0Width = 0;
  }
}

void KalimoEngineEffigra::SetAirflowZone(float t, float w) {
  GraphSignal* graph = GetRowGraph(kOaf);
  // Airflow is an optional channel: without its graph the call ends here and leaves times_ as it
  // was.
  if (graph == nullptr) return;
  DeleteMarker(kRoleAirflow);
  if (t > 0 && w > 0) {
    times_.airflowStart = t;
    times_.airflowWidth = w;
    Keep(kRoleAirflow, MakeZone(kAirflowText, t, w, graph));
  } else {
    times_.airflowStart = times_.airflowWidth = 0;
  }
}

// Zeros make the setters remove their markers. Just the table's rows are blanked: results_ keeps
// the last measures until ComputeResults runs again.
void KalimoEngineEffigra::ClearMarkers() {
  SetPeakCursor(0);
  SetIntensityZone(0, 0);
  SetAirflowZone(0, 0);
  ClearValueRows();
}

void KalimoEngineEffigra::ClearProgram() {
  // Deletes by role and not through the setters, which do nothing when a row has no graph.
  for (int role = 0; role < kMarkerCount; ++role) DeleteMarker(static_cast<MarkerRole>(role));
  times_ = effigra::Markers();
  results_ = effigra::Results();
  markersFromDocument_ = 0;
  speech_ = intensity_ = pressure_ = airflow_ = f0_ = nullptr;
  ClearValueRows();
}

// ---- searches on the loaded signals ----

void KalimoEngineEffigra::AdjustPeak() {
  GraphLabelledCursor* cursor = GetPeakCursor();
  if (cursor == nullptr || pressure_ == nullptr) return;
  // The search starts from where the cursor stands now and works on sample codes, so the limit of
  // 1 hPa is first converted with the pressure signal's own scale. The result goes to both times_
  // and the cursor to keep them equal.
  const float peak = effigra::FindPressurePeak(effigra::Samples::Of(*pressure_), cursor->GetX(),
                                               pressure_->ValueToCode(1.0f));
  times_.peak = peak;
  cursor->SetX(peak);
}

// Starts from times_.peak, so AdjustPeak must have run before. The time at which the pressure
// falls below 1 hPa is where the search of the intensity plateau begins. Without pressure or
// intensity begin and end stay 0 and the zones are removed.
void KalimoEngineEffigra::AdjustZones() {
  float begin = 0, end = 0;
  if (pressure_ != nullptr && intensity_ != nullptr) {
    const float pressureEnd =
        effigra::FindPressureEnd(effigra::Samples::Of(*pressure_), times_.peak, pressure_->ValueToCode(1.0f));
    effigra::FindIntensityZone(effigra::Samples::Of(*intensity_), pressureEnd, &begin, &end);
  }
  // A zone that runs to the end of the intensity is no vowel found.
  const bool found = begin > 0 && intensity_ != nullptr && intensity_->GetDuration() > end && end > begin;
  // With an intensity of 2000 ms, a plateau from 420 to 560 gives a start of 420 and a width of
  // 140; one from 420 to 2000 gives 0 and 0, which makes both setters remove their zones.
  const float start = found ? begin : 0, width = found ? end - begin : 0;
  SetIntensityZone(start, width);
  SetAirflowZone(start, width);
}

// To be called after each change of times_ or of the signals. Absent signals are passed on as
// null.
void KalimoEngineEffigra::ComputeResults() {
  results_ = effigra::ComputeResults(pressure_, intensity_, airflow_, f0_, times_);
  ShowResults();
}

void KalimoEngineEffigra::ShowResults() {
  if (GetResultsTable() == nullptr) return;
  // The result arrays have nine entries so that the column number is the index; entry 0 is not
  // shown.
  for (int c = 1; c < 9; ++c) {
    table_->SetCell(2, c, "%s", results_.value[c].c_str());
    table_->SetCell(3, c, "%s", results_.time[c].c_str());
  }
}

// ---- commands ----

void KalimoEngineEffigra::OnProgramCommand(int index) {
  // The index counts from kCmdProgramFirst, so kCmdNewPeak arrives as 1, kCmdAdjust as 2 and
  // kCmdZonesFromSelection as 3.
  switch (index) {
    case static_cast<int>(kCmdNewPeak - kCmdProgramFirst):
      OnNewPeak();
      return;
    case static_cast<int>(kCmdAdjust - kCmdProgramFirst):
      OnAdjust();
      return;
    case static_cast<int>(kCmdZonesFromSelection - kCmdProgramFirst):
      OnZonesFromSelection();
      return;
    default:
      KalimoEngineMeasure::OnProgramCommand(index);
  }
}

// Takes the largest pressure in the visible time window as a rough peak and lets OnAdjust refine
// it and find the zones. The old markers are removed first, even if no pressure is there to
// search.
void KalimoEngineEffigra::OnNewPeak() {
  ClearMarkers();
  GraphSignal* graph = GetRowGraph(kIop);
  if (graph == nullptr || pressure_ == nullptr) return;
  float t0 = 0, t1 = 0;
  // The graph's own window serves when no shared one is set.
  if (!SharedTimeWindow::Get(t0, t1)) graph->GetTimeWindow(t0, t1);
  float smallest = 0, smallestAt = 0, largest = 0, largestAt = 0;
  pressure_->FindValueExtremesAtTime(t0, t1, &smallest, &smallestAt, &largest, &largestAt);
  // A largest value at time 0 creates no cursor, and OnAdjust then shows the message that there is
  // no peak.
  SetPeakCursor(largestAt);
  SetModified(1);
  OnAdjust();
}

void KalimoEngineEffigra::OnAdjust() {
  if (GetPeakCursor() == nullptr) {
    torvi::ShowUserMessage(LoadText(kNoPeakText), GetAppTitle(), torvi::MB_OK);
    return;
  }
  // The order matters: the zones are searched from the adjusted peak, and the results need both.
  // The old values are blanked before the search begins.
  ClearValueRows();
  AdjustPeak();
  AdjustZones();
  ComputeResults();
  SetModified(1);
  if (DisplayManager* dm = GetDisplayManager()) dm->SetCurrentPage(0);
}

void KalimoEngineEffigra::OnZonesFromSelection() {
  float start = 0, end = 0;
  if (Graph2D::GetSelection(start, end) == nullptr) {
    torvi::ShowUserMessage(LoadText(kNoSelectionText), GetAppTitle(), torvi::MB_OK);
    return;
  }
  DisplayManager* dm = GetDisplayManager();
  // Without a page the row is -1, which matches neither test below, so no zone changes.
  const int row = dm != nullptr && dm->GetPageCount() > 0 ? dm->GetSelectedRow(0) : -1;
  // The selected row decides which zones are set: row 2 the intensity and F0 zones, row 3 the
  // airflow zone, rows 0 and 1 all of them. A selection from 300 to 450 ms in row 3 gives an
  // airflow zone at 300 with a width of 150.
  if (row == 2 || row == 0 || row == kPressureRow) SetIntensityZone(start, end - start);
  if (row == 3 || row == 0 || row == kPressureRow) SetAirflowZone(start, end - start);
  ComputeResults();
  SetModified(1);
}

int KalimoEngineEffigra::OnCursorMoved(GraphMarker* marker) {
  KalimoEngineMeasure::OnCursorMoved(marker);
  // Must come before the comparisons: the getters give null for a missing marker, and a null
  // argument would match it.
  if (marker == nullptr) return 1;
  bool changed = false;
  if (marker == GetPeakCursor() && pressure_ != nullptr) {
    times_.peak = static_cast<GraphLabelledCursor*>(marker)->GetX();
    changed = true;
  } else if (marker == GetIntensityZone() && intensity_ != nullptr) {
    auto* zone = static_cast<GraphZone*>(marker);
    times_.intensityStart = zone->GetX();
    times_.intensityWidth = zone->GetWidth();
    // The F0 zone follows the intensity zone, but not the other way round: moving the F0 zone
    // changes its own times alone.
    if (GraphZone* f0 = GetF0Zone(); f0 != nullptr && f0_ != nullptr) {
      f0->SetX(zone->GetX());
      f0->SetWidth(zone->GetWidth());
      times_.f0Start = zone->GetX();
      times_.f0Width = zone->GetWidth();
    }
    changed = true;
  } else if (marker == GetF0Zone() && f0_ != nullptr) {
    auto* zone = static_cast<GraphZone*>(marker);
    times_.f0Start = zone->GetX();
    times_.f0Width = zone->GetWidth();
    changed = true;
  } else if (marker == GetAirflowZone() && airflow_ != nullptr) {
    auto* zone = static_cast<GraphZone*>(marker);
    times_.airflowStart = zone->GetX();
    times_.airflowWidth = zone->GetWidth();
    changed = true;
  }
  if (changed) {
    ComputeResults();
    SetModified(1);
  }
  return 1;
}

// ---- documents ----

int KalimoEngineEffigra::LoadDocument(DataArchive& archive) {
  // The base reads the document first, as the fields are asked for below. Only times are set here;
  // BuildPages makes the markers later, when there are graphs to hold them.
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  float t = 0, w = 0;
  if (GetDocFloat("CURSORPRESSURE", &t)) times_.peak = t;
  if (GetDocFloat("CURSORINT", &t)) {
    // The F0 zone has no fields of its own in the document and takes the times of the intensity
    // zone.
    times_.intensityStart = times_.f0Start = t;
    if (GetDocFloat("CURSORINTDURATION", &w)) times_.intensityWidth = times_.f0Width = w;
  }
  if (GetDocFloat("CURSOROAF", &t)) {
    times_.airflowStart = t;
    if (GetDocFloat("CURSOROAFDURATION", &w)) times_.airflowWidth = w;
  }
  markersFromDocument_ = 1;
  return result;
}

// The fields are set before the base stores the document. They are taken from the live markers, so
// a missing marker sets none.
int KalimoEngineEffigra::StoreDocument(DataArchive& archive) {
  if (GraphLabelledCursor* peak = GetPeakCursor()) SetDocFloat("CURSORPRESSURE", peak->GetX());
  if (GraphZone* zone = GetIntensityZone()) {
    SetDocFloat("CURSORINT", zone->GetX());
    SetDocFloat("CURSORINTDURATION", zone->GetWidth());
  }
  if (GraphZone* zone = GetAirflowZone()) {
    SetDocFloat("CURSOROAF", zone->GetX());
    SetDocFloat("CURSOROAFDURATION", zone->GetWidth());
  }
  return KalimoEngineMeasure::StoreDocument(archive);
}

// ---- menus and command states ----

void KalimoEngineEffigra::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdNewPeak, LoadText(16511).c_str());
    menu->AppendMenu(MF_STRING, kCmdAdjust, LoadText(16512).c_str());
    menu->AppendMenu(MF_STRING, kCmdZonesFromSelection, LoadText(4932).c_str());
  }
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

// The menu must not be null here. A new peak is offered on the pressure row; the other two
// commands appear on any row once a peak cursor exists. The separator is added only after items of
// this program.
void KalimoEngineEffigra::AddProgramContextItems(CMenu* menu, int, int row, int) {
  bool added = false;
  if (row == kPressureRow) {
    menu->AppendMenu(MF_STRING, kCmdNewPeak, LoadText(16511).c_str());
    added = true;
  }
  if (GetPeakCursor() != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdAdjust, LoadText(16512).c_str());
    menu->AppendMenu(MF_STRING, kCmdZonesFromSelection, LoadText(4932).c_str());
    added = true;
  }
  if (added) menu->AppendMenu(MF_SEPARATOR);
}

void KalimoEngineEffigra::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  if (id == kCmdNewPeak) {
    state->Enable(pressure_ != nullptr ? TRUE : FALSE);
    return;
  }
  // Both commands wait for a live peak cursor, the same condition as in the context menu.
  if (id == kCmdAdjust || id == kCmdZonesFromSelection) {
    state->Enable(GetPeakCursor() != nullptr ? TRUE : FALSE);
    return;
  }
  const bool needsSpeech = IsTakeCommand(id) || id == kCmdPlayback || id == kCmdInformation || id == kCmdMeasures;
  if (needsSpeech) {
    state->Enable(speech_ != nullptr ? TRUE : FALSE);
    return;
  }
  KalimoEngineMeasure::OnUpdateCommandUI(state);
}
