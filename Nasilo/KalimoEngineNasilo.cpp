/*
 * Runs a nasality measurement from three channels: speech, oral airflow and nasal airflow.
 * FetchSignals borrows the signal pointers, BuildPages draws both airflows into one graph in row 1
 * and places the two zone cursors, and ComputeResults integrates the airflows over the zone and
 * fills the table in row 2. Cursor moves, selections and the manual zone command lead back to
 * ComputeResults. The airflow graph and the table are shared with the display manager's grid, so
 * the code reaches them through getters that check the graph registry. Reversal changes how the
 * nasal curve is drawn, not the volumes.
 */
#include "KalimoEngineNasilo.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CCmdUI.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"
#include "LibRegistry.h"

using namespace torvi::engine;

namespace {

// The codes are four characters long, so the blank that ends the two airflow codes is part of the
// key.
const FOURCC kSpeech = FourCC("wave"), kOral = FourCC("oaf "), kNasal = FourCC("naf ");
constexpr int kSpeechRow = 0;
constexpr int kAirflowRow = 1;
constexpr int kResultsRow = 2;

constexpr int kSpeechCaption = 2101;
constexpr int kOralCaption = 2104;
constexpr int kNasalCaption = 2105;
constexpr int kResultsCaption = 3001;
constexpr int kEgressiveText = 2210;
constexpr int kIngressiveText = 2211;
constexpr int kTotalText = 3110;
constexpr int kNasalanceText = 16102;
constexpr int kNasalanceLabel = 16201;
constexpr int kAirflowsCaption = 16204;
constexpr int kReversedText = 16511;
constexpr int kManualText = 4932;

constexpr const char* kReversedSetting = "Display NasalReversed";
// Without cursors in the document, the zone covers the middle of the speech.
constexpr float kDefaultBegin = 0.2f;
constexpr float kDefaultEnd = 0.8f;

// Unset limits arrive as plus or minus FLT_MAX. Testing against half of it keeps clear of
// rounding, and a NaN fails both comparisons and counts as unset too.
bool IsSetTime(float t) { return t > -FLT_MAX / 2 && t < FLT_MAX / 2; }

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineNasilo(); }

KalimoEngineNasilo::KalimoEngineNasilo() {
  AddChannel(kSpeech, ChannelDeclaration::kRequired);
  AddChannel(kOral, ChannelDeclaration::kRequired);
  AddChannel(kNasal, ChannelDeclaration::kRequired);
  SetDocType("KAZ", LoadText(16000).c_str());
  // One row for the speech, one for both airflows together and one for the results table. The
  // airflows are declared below with row -1 because BuildAirflowGraph places them itself.
  SetPageRows(3);
  // The oral airflow's stored scale is the airflow graph's (its page is "Airflows").
  SetSignalRows({{kSpeech, kSpeechRow, kSpeechCaption, "", true},
                 {kOral, -1, kAirflowsCaption, "dm3/s", true},
                 {kNasal, -1, kNasalCaption, "dm3/s", false}});
  SetResultsRow(kResultsRow);
  UseKeyTable(16500,
              {{'M', false, kCmdMeasures},
               {'N', false, kCmdNasalReversed},
               {'O', false, kCmdOptions},
               {'P', false, kCmdPlayback},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
  // Without a stored setting the nasal airflow starts reversed. A document that holds its own flag
  // replaces this value in LoadDocument.
  if (LibRegistry* r = GetRegistry()) reversed_ = r->GetProfileInt(kReversedSetting, 1);
  resultsLabel_ = LoadText(kResultsCaption);
}

// The signals are borrowed, so their pointers are dropped and not deleted. The cursors go before
// the graph they may stand on.
KalimoEngineNasilo::~KalimoEngineNasilo() {
  speech_ = oral_ = nasal_ = nullptr;
  DeleteCursors();
  FreeAirflowGraph();
  if (GraphArray* table = GetResultsTable()) {
    DisplayManager* dm = GetDisplayManager();
    // The grid cell is emptied before the table is deleted, and only if it still holds this table.
    // Otherwise the display manager would keep a pointer to a freed graph.
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kResultsRow &&
        dm->GetGraph(0, kResultsRow, 0) == table)
      dm->SetGraph(0, kResultsRow, 0, nullptr, FALSE);
    delete table;
  }
  table_ = nullptr;
}

void KalimoEngineNasilo::GetMenuFlags(DWORD* out) {
  if (out) *out = 7999;
}

// The display manager may have deleted the graph since the pointer was stored. The registry lookup
// turns such a stale pointer into null, so callers need just a null check.
GraphCurve* KalimoEngineNasilo::GetAirflowGraph() const {
  return airflowGraph_ != nullptr && Graph::IsRegistered(airflowGraph_) ? airflowGraph_ : nullptr;
}

GraphArray* KalimoEngineNasilo::GetResultsTable() const {
  return table_ != nullptr && Graph::IsRegistered(table_) ? table_ : nullptr;
}

int KalimoEngineNasilo::DetachDisplayManager(DisplayManager* dm) {
  // The manager deletes the graphs of its grid.
  if (dm != nullptr && dm == GetDisplayManager()) {
    // Both pointers are dropped, not deleted, as the grid takes its graphs with it. Another
    // manager's detachment leaves them alone.
    airflowGraph_ = nullptr;
    table_ = nullptr;
  }
  return KalimoEngineMeasure::DetachDisplayManager(dm);
}

// ---- texts ----

std::string KalimoEngineNasilo::ShownText(const std::string& stored, double value) {
  std::string shown;
  bool converted = false;
  for (std::size_t i = 0; i < stored.size();) {
    if (stored[i] != '%') {
      shown += stored[i++];
      continue;
    }
    // The parity of the run decides. "%%" is a literal sign, "%%%.1f" is a literal sign followed
    // by a conversion, and a lone sign at the very end of the text opens nothing and is shown as
    // it is.
    std::size_t run = 0;
    while (i + run < stored.size() && stored[i + run] == '%') ++run;
    // An even run is literal; in an odd one the last sign opens a conversion.
    const bool opens = run % 2 == 1 && i + run < stored.size();
    // A single sign that opens a conversion adds nothing yet: the conversion's result or the
    // fallback below supplies the output.
    if (run > 1 || !opens) shown += '%';
    i += run;
    if (!opens) continue;
    std::size_t end = i;
    while (end < stored.size() && std::strchr("-+ #0123456789.", stored[end]) != nullptr) ++end;
    // Just the conversions that take a double are passed on to snprintf; "%d" or "%s" with a
    // double argument would be undefined behaviour. The converted flag limits the value to one
    // use, and the length test bounds the flags, width and precision.
    if (end < stored.size() && std::strchr("eEfFgG", stored[end]) != nullptr && !converted && end - i < 16) {
      if (std::isnan(value)) return shown + "-";
      // The conversion's own flags, width and precision, on the one value.
      char text[64];
      std::snprintf(text, sizeof text, ("%" + stored.substr(i, end - i + 1)).c_str(), value);
      shown += text;
      converted = true;
      i = end + 1;
    } else {
      // What follows is no usable conversion, so the sign is shown. Here i stays on the next
      // character, which the loop then copies as plain text: "%d" comes out as "%d".
      shown += '%';
    }
  }
  return shown;
}

void KalimoEngineNasilo::SetResultsLabel(const std::string& text) {
  // Stored even when there is no results row yet, since UpdateTitles writes this member whenever
  // the titles are made again. The text goes through "%s" because a nasalance label may hold a
  // percent sign, which would be read as a conversion if the label were the format.
  resultsLabel_ = text;
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kResultsRow)
    SetRowLabel(0, kResultsRow, "%s", resultsLabel_.c_str());
}

// ---- results ----

void KalimoEngineNasilo::ClearAll() {
  // Empties rows 1 to 4 and columns 1 to 3. The headers stay, and so does the interval in cell (0,
  // 0), which ClearProgram empties itself.
  if (GraphArray* table = GetResultsTable()) {
    for (int r = kOralRow; r <= kNasalanceRow; ++r)
      for (int c = kEgressive; c <= kTotal; ++c) table->SetCell(r, c, "%s", "");
  }
  SetResultsLabel(LoadText(kResultsCaption));
}

// The whole must not be zero: callers test it with Measurable first. A part of 0 and a whole of
// -0.5 give -0.0, which equals 0 and so comes back as a plain 0.0.
double KalimoEngineNasilo::Percent(double part, double whole) {
  // No nasal air of an ingressive whole is a negative zero: it reads 0, not "-0.0".
  const double share = part * 100 / whole;
  return share == 0 ? 0.0 : share;
}

bool KalimoEngineNasilo::Measurable(double volume) {
  // Half the last digit the table shows: a smaller volume reads 0.000 and its share of anything
  // would be noise divided by noise.
  constexpr double kVolumeFloor = 0.0005;
  return std::fabs(volume) >= kVolumeFloor;
}

// Clearing comes first, so each early return below leaves an empty table and not the figures of an
// earlier interval. Times are in milliseconds.
void KalimoEngineNasilo::ComputeResults(float t0, float t1) {
  ClearAll();
  GraphArray* table = GetResultsTable();
  // The exact value -1 is reserved as a request for the cursors' zone, and t1 is then ignored.
  // Both cursors must exist.
  if (t0 == kCursorInterval) {
    GraphLabelledCursor* first = GetBoundary(kBegin);
    GraphLabelledCursor* second = GetBoundary(kEnd);
    if (first == nullptr || second == nullptr) return;
    t0 = first->GetX();
    t1 = second->GetX();
  }
  // One cursor may have been dragged past the other, so the order is settled here and not by the
  // callers.
  if (t0 > t1) std::swap(t0, t1);
  if (oral_ == nullptr || nasal_ == nullptr) return;
  // The status panes show the start and the length of the interval, and are filled even when there
  // is no table.
  if (CMainFrame* frame = GetMainFrame()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f ms", static_cast<double>(t0));
    frame->SetCursorPane(text);
    std::snprintf(text, sizeof text, "[ %.0f ms ]", static_cast<double>(t1) - t0);
    frame->SetSelectionPane(text);
  }
  // Ingressive volumes are negative numbers.
  const double oi = oral_->GetIntegral(t0, t1, -1), ni = nasal_->GetIntegral(t0, t1, -1);
  // Example: oral 0.8 out and -0.2 in, nasal 0.2 out and -0.1 in. The sums are te = 1.0 and ti =
  // -0.3.
  const double oe = oral_->GetIntegral(t0, t1, 1), ne = nasal_->GetIntegral(t0, t1, 1);
  const double te = oe + ne, ti = ni + oi;
  if (table != nullptr) {
    // The third column subtracts the negative ingressive volume, which adds the two amounts. In
    // the example the oral total is 0.8 - (-0.2) = 1.0, the nasal total 0.3 and the overall total
    // 1.3.
    const double cells[3][3] = {{oe, oi, oe - oi}, {ne, ni, ne - ni}, {te, ti, te - ti}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) table->SetCell(kOralRow + r, kEgressive + c, "%.03f", cells[r][c]);
    table->SetCell(0, 0, "%.0f [%.0f] ms", static_cast<double>(t0), static_cast<double>(t1) - t0);
    // Pairs of nasal part and whole for the three columns. The example gives 20.0 % egressive,
    // 33.3 % ingressive (-0.1 of -0.3, the signs cancelling) and 23.1 % in total.
    const double shares[3][2] = {{ne, te}, {ni, ti}, {ne - ni, te - ti}};
    for (int c = 0; c < 3; ++c) {
      if (Measurable(shares[c][1]))
        table->SetCell(kNasalanceRow, kEgressive + c, "%.1f %%", Percent(shares[c][0], shares[c][1]));
      else
        table->SetCell(kNasalanceRow, kEgressive + c, "%s", "-");
    }
  }
  // The row label repeats the egressive nasalance. NaN makes ShownText print "-" when too little
  // air flowed out to divide by.
  SetResultsLabel(ShownText(LoadText(kNasalanceLabel), Measurable(te) ? Percent(ne, te) : std::nan("")));
}

void KalimoEngineNasilo::DeleteCursors() {
  DeleteBoundary(kBegin);
  DeleteBoundary(kEnd);
}

// ---- the airflow graph ----

void KalimoEngineNasilo::FreeAirflowGraph() {
  // Takes the graph out of its grid cell before deleting it, in the same way as the destructor
  // does for the table. If the registry no longer knows the graph, just the pointer is cleared.
  if (GraphCurve* graph = GetAirflowGraph()) {
    DisplayManager* dm = GetDisplayManager();
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kAirflowRow &&
        dm->GetGraph(0, kAirflowRow, 0) == graph)
      dm->SetGraph(0, kAirflowRow, 0, nullptr, FALSE);
    delete graph;
  }
  airflowGraph_ = nullptr;
}

void KalimoEngineNasilo::BuildAirflowGraph() {
  // Markers go with the last two-dimensional graph: cursors that the rebuilding takes away are
  // put back where they were.
  GraphLabelledCursor* first = GetBoundary(kBegin);
  GraphLabelledCursor* second = GetBoundary(kEnd);
  const bool hadFirst = first != nullptr, hadSecond = second != nullptr;
  // The positions are copied now because the cursor objects may not outlive FreeAirflowGraph; the
  // two pointers must not be used after it.
  const float x0 = hadFirst ? first->GetX() : 0, x1 = hadSecond ? second->GetX() : 0;
  FreeAirflowGraph();
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0 || dm->GetRowCount(0) <= kAirflowRow) return;
  airflowGraph_ = new GraphCurve(LoadText(kAirflowsCaption).c_str());
  if (oral_ != nullptr) airflowGraph_->AddSignal(oral_, 1.0f, 1, 1);
  // The factor -1 turns the drawn curve over. ComputeResults integrates the signal itself, so the
  // volumes keep their signs.
  if (nasal_ != nullptr) airflowGraph_->AddSignal(nasal_, reversed_ ? -1.0f : 1.0f, 1, 1);
  SetRowGraph(0, kAirflowRow, airflowGraph_, nullptr, 0);
  airflowGraph_->EnableSelection();
  // A cursor is put back only if it existed before and is gone now. One that survived keeps its
  // place.
  if (hadFirst && GetBoundary(kBegin) == nullptr) SetBoundary(kBegin, x0);
  if (hadSecond && GetBoundary(kEnd) == nullptr) SetBoundary(kEnd, x1);
}

// A rebuilt graph has no vertical scale of its own yet, so this follows BuildAirflowGraph in
// BuildPages and OnCommand5202. The nasal curve shares the oral scale.
void KalimoEngineNasilo::ScaleAirflowGraph() {
  if (GraphCurve* graph = GetAirflowGraph())
    ScaleSignalGraph(graph, kOral, oral_, GetRowScale(kOral), "dm3/s", ScalePolicy::kSignalRange);
}

// ---- pages and documents ----

void KalimoEngineNasilo::Initialize(DisplayManager* dm) {
  KalimoEngineMeasure::Initialize(dm);
  if (dm == nullptr) return;
  // A table that is still registered is kept with its values and merely placed in the row again;
  // the headers are written once, on creation.
  if (GetResultsTable() == nullptr) {
    table_ = new GraphArray(kTableRows, kTableColumns);
    table_->SetCell(0, kEgressive, "%s", LoadText(kEgressiveText).c_str());
    table_->SetCell(0, kIngressive, "%s", LoadText(kIngressiveText).c_str());
    table_->SetCell(0, kTotal, "%s", LoadText(kTotalText).c_str());
    const int rowTexts[3] = {kOralCaption, kNasalCaption, kTotalText};
    for (int r = 0; r < 3; ++r) table_->SetCell(kOralRow + r, 0, "%s (dm3)", LoadText(rowTexts[r]).c_str());
    // SetCell prints the text through "%s" and would leave doubled percent signs as they are, so
    // ShownText reduces them first.
    table_->SetCell(kNasalanceRow, 0, "%s", ShownText(LoadText(kNasalanceText), 0).c_str());
  }
  SetRowGraph(0, kResultsRow, table_, nullptr, 0, dm);
}

// The order matters: the base class makes the speech graph, whose time window the airflow graph
// takes over, then the cursors are placed, and the results come last as they read the cursors.
void KalimoEngineNasilo::BuildPages() {
  KalimoEngineMeasure::BuildPages();
  GraphSignal* speechGraph = GetRowGraph(kSpeech);
  if (speech_ != nullptr && speechGraph != nullptr) {
    float x0 = 0, x1 = 0;
    speechGraph->GetTimeWindow(x0, x1);
    BuildAirflowGraph();
    if (GraphCurve* graph = GetAirflowGraph()) {
      if (IsSetTime(x0) && IsSetTime(x1)) graph->SetHorizontalScale("ms", x0, x1);
      ScaleAirflowGraph();
      graph->EnableSelection();
    }
    // If either cursor is missing both are set, since the zone needs a pair. A duration of 2000
    // gives 400 and 1600.
    if (GetBoundary(kBegin) == nullptr || GetBoundary(kEnd) == nullptr) {
      const float duration = speech_->GetDuration();
      SetBoundary(kBegin, kDefaultBegin * duration);
      SetBoundary(kEnd, kDefaultEnd * duration);
    }
    ComputeResults(kCursorInterval, 0);
  }
  // The titles once more: the results row keeps the nasalance just computed.
  KalimoEngine::BuildPages();
}

void KalimoEngineNasilo::UpdateTitles() {
  KalimoEngineMeasure::UpdateTitles();
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0) return;
  // Both airflows share row 1.
  if (dm->GetRowCount(0) > kAirflowRow) SetRowLabel(0, kAirflowRow, "%s", LoadText(kAirflowsCaption).c_str());
  if (dm->GetRowCount(0) > kResultsRow) SetRowLabel(0, kResultsRow, "%s", resultsLabel_.c_str());
}

void KalimoEngineNasilo::FetchSignals() {
  // The pointers belong to the base class's rows. They may be null, which the drawing and
  // computing methods test for.
  speech_ = GetRowSignal(kSpeech);
  oral_ = GetRowSignal(kOral);
  nasal_ = GetRowSignal(kNasal);
}

void KalimoEngineNasilo::ClearProgram() {
  // The signal pointers go first, so nothing called below can reach signals of the document being
  // closed.
  speech_ = oral_ = nasal_ = nullptr;
  DeleteCursors();
  FreeAirflowGraph();
  ClearAll();
  if (GraphArray* table = GetResultsTable()) table->SetCell(0, 0, "%s", "");
}

int KalimoEngineNasilo::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  // The cursors come as a pair: one alone is not a zone.
  float x0 = 0, x1 = 0;
  // With just one of the two fields present neither cursor is set here, and BuildPages supplies
  // the default zone where cursors are missing.
  if (GetDocFloat("CURSOR1", &x0) && GetDocFloat("CURSOR2", &x1)) {
    SetBoundary(kBegin, x0);
    SetBoundary(kEnd, x1);
  }
  int reversed = 0;
  // Without this field the document takes the direction now in force.
  if (GetDocInt("REVERSEDNASAL", &reversed)) reversed_ = reversed;
  return result;
}

int KalimoEngineNasilo::StoreDocument(DataArchive& archive) {
  // The fields are set before the base class is handed the archive. A zone without both cursors is
  // left out, matching the pair that LoadDocument asks for.
  GraphLabelledCursor* first = GetBoundary(kBegin);
  GraphLabelledCursor* second = GetBoundary(kEnd);
  if (first != nullptr && second != nullptr) {
    SetDocFloat("CURSOR1", first->GetX());
    SetDocFloat("CURSOR2", second->GetX());
  }
  SetDocInt("REVERSEDNASAL", reversed_);
  return KalimoEngineMeasure::StoreDocument(archive);
}

// ---- readout, cursors, selection, window ----

void KalimoEngineNasilo::ShowAirflowReadout() {
  // Puts both airflow values at the measure cursor into the label of row 1, in place of its title,
  // until UpdateTitles writes the title back. Either airflow may be missing; the gap is added only
  // between two values.
  GraphCursor* cursor = GetMeasureCursor();
  DisplayManager* dm = GetDisplayManager();
  if (cursor == nullptr || dm == nullptr || dm->GetPageCount() == 0 || dm->GetRowCount(0) <= kAirflowRow) return;
  if (oral_ == nullptr && nasal_ == nullptr) return;
  const float t = cursor->GetX();
  std::string text;
  if (oral_ != nullptr)
    text = FormatReadout(kOral, LoadText(kOralCaption).c_str(), oral_->GetValueAtTime(t), nullptr);
  if (nasal_ != nullptr) {
    if (!text.empty()) text += "         ";
    text += FormatReadout(kNasal, LoadText(kNasalCaption).c_str(), nasal_->GetValueAtTime(t), nullptr);
  }
  SetRowLabel(0, kAirflowRow, "%s", text.c_str());
}

void KalimoEngineNasilo::OnMeasures() {
  KalimoEngineMeasure::OnMeasures();
  ShowAirflowReadout();
}

int KalimoEngineNasilo::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngineMeasure::OnCursorActivated(marker, on);
  // Switching the cursor off shows no new readout.
  if (on && marker != nullptr && marker == GetMeasureCursor()) ShowAirflowReadout();
  return 1;
}

int KalimoEngineNasilo::OnCursorMoved(GraphMarker* marker) {
  KalimoEngineMeasure::OnCursorMoved(marker);
  if (marker == nullptr) return 1;
  // The measure cursor just reads values. Moving a zone cursor changes the results and what
  // StoreDocument saves, hence the recomputation and the modified mark; other markers do neither.
  if (marker == GetMeasureCursor()) {
    ShowAirflowReadout();
    return 1;
  }
  if (marker != GetBoundary(kBegin) && marker != GetBoundary(kEnd)) return 1;
  ComputeResults(kCursorInterval, 0);
  SetModified(1);
  return 1;
}

// No graph, or a start of -FLT_MAX, means the selection is gone, and the results return to the
// cursors' zone. An empty selection, where start equals end, leaves the results as they are.
int KalimoEngineNasilo::OnSelectionChanged(Graph2D* graph, float start, float end) {
  KalimoEngineMeasure::OnSelectionChanged(graph, start, end);
  if (graph == nullptr || start == -FLT_MAX) {
    ComputeResults(kCursorInterval, 0);
  } else if (start != end) {
    ComputeResults(start, end);
  }
  return 1;
}

int KalimoEngineNasilo::OnViewRangeChanged(float start, float end) {
  KalimoEngineMeasure::OnViewRangeChanged(start, end);
  // The airflows scroll with the signal rows.
  GraphCurve* graph = GetAirflowGraph();
  if (speech_ != nullptr && graph != nullptr && IsSetTime(start) && IsSetTime(end))
    graph->SetHorizontalScale("ms", start, end);
  return 1;
}

int KalimoEngineNasilo::OnManualZone() {
  if (!KalimoEngineMeasure::OnManualZone()) return 0;
  float start = 0, end = 0;
  // The negated comparison also refuses NaN. Returning here keeps the existing zone, because the
  // old cursors are deleted only after a usable selection has been found.
  if (Graph2D::GetSelection(start, end) == nullptr || !(start < end)) return 0;
  DeleteCursors();
  SetBoundary(kBegin, start);
  SetBoundary(kEnd, end);
  ComputeResults(kCursorInterval, 0);
  return 1;
}

// ---- reversal ----

void KalimoEngineNasilo::OnCommand5202() {
  reversed_ = reversed_ ? 0 : 1;
  if (GraphCurve* graph = GetAirflowGraph()) {
    int unitId = 0;
    float x0 = 0, x1 = 0;
    // The visible time range is read before the rebuilding, which deletes this graph, and is given
    // to the new one so that the view does not jump.
    graph->GetHorizontalScale(unitId, x0, x1);
    BuildAirflowGraph();
    if (GraphCurve* rebuilt = GetAirflowGraph()) {
      rebuilt->SetHorizontalScale("ms", x0, x1);
      ScaleAirflowGraph();
    }
  }
  // Saved at once as the starting value for later sessions; a document stores its own copy in
  // StoreDocument.
  if (LibRegistry* r = GetRegistry()) r->WriteProfileInt(kReversedSetting, reversed_);
}

int KalimoEngineNasilo::OnOptionsApply() {
  // The airflows page edits the oral airflow's stored scale, which scales the airflow graph.
  ScaleAirflowGraph();
  return KalimoEngineMeasure::OnOptionsApply();
}

// ---- menus and command states ----

void KalimoEngineNasilo::AddViewMenuItems(CMenu* menu) {
  // The program's items are added before those of the base class and so stand above them in the
  // menu.
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdNasalReversed, LoadText(kReversedText).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngineMeasure::AddViewMenuItems(menu);
}

void KalimoEngineNasilo::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualText).c_str());
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

void KalimoEngineNasilo::AddProgramContextItems(CMenu* menu, int, int row, int) {
  if (row != kSpeechRow && row != kAirflowRow) return;
  // In the airflow row the reversal comes first.
  if (row == kAirflowRow)
    menu->AppendMenu(MF_STRING | (reversed_ ? MF_CHECKED : 0u), kCmdNasalReversed,
                     LoadText(kReversedText).c_str());
  menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualText).c_str());
  menu->AppendMenu(MF_SEPARATOR);
}

void KalimoEngineNasilo::OnProgramCommand(int index) {
  // The index counts from kCmdProgramFirst, so the reversal command, defined as that plus 2,
  // arrives as 2.
  if (index == static_cast<int>(kCmdNasalReversed - kCmdProgramFirst)) {
    OnCommand5202();
    return;
  }
  KalimoEngineMeasure::OnProgramCommand(index);
}

void KalimoEngineNasilo::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  // Reversal needs no recording: it is a setting that also applies to graphs built later.
  if (id == kCmdNasalReversed) {
    state->Enable(TRUE);
    state->SetCheck(reversed_ ? 1 : 0);
    return;
  }
  // Playing, the recording's information and the measure cursor need the recording, as in the
  // other programs; what the program does not rule keeps the framework's state.
  const bool needsSpeech = IsTakeCommand(id) || id == kCmdPlayback || id == kCmdInformation || id == kCmdMeasures;
  if (!needsSpeech) {
    KalimoEngineMeasure::OnUpdateCommandUI(state);
    return;
  }
  state->Enable(speech_ != nullptr ? TRUE : FALSE);
}
