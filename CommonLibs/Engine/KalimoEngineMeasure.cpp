/*
 * Keeps, for the channels of page 0, the state that lives beside the base engine: rows_ describes
 * each channel, and state_ holds its signal, graph and scale at the same index. Opening a document
 * fills the signals, building the pages makes graphs from them, and opening or closing another
 * clears both again. Graphs and boundary cursors can be deleted elsewhere, so a stored pointer is
 * checked for life before it is used. The overrides do their own step before or after the base's
 * same operation, and that order matters wherever graphs still point at signals.
 */
#include "KalimoEngineMeasure.h"

#include "CPropertyPage.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "DspUnitConv.h"
#include "Graph2D.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"

using torvi::engine::KeyEntry;

namespace {

constexpr int kResultsCaption = 3001;
constexpr int kBoundaryCaptions[2] = {3220, 3221};
constexpr int kNoteNamesString = 4350;

}  // namespace

KalimoEngineMeasure::KalimoEngineMeasure() : KalimoEngine("Kalimo", 1) {
  const std::string templateString = LoadText(128);
  // Without a line break, find returns npos and substr keeps the whole string.
  appTitle_ = templateString.substr(0, templateString.find('\n'));
}

KalimoEngineMeasure::~KalimoEngineMeasure() {
  // A recorder feeding real-time data to a program that is gone would run on for no one.
  if (GetRecorderMode() > 0) EndRecorderSession();
  DeleteOptionPages();
  ClearDocumentObjects();
}

bool KalimoEngineMeasure::IsTakeCommand(UINT id) {
  using namespace torvi::engine;
  // The two ranges rely on the order of the command ids: an id placed between their ends counts as
  // a take command too.
  return (id >= kCmdZoomIn && id <= kCmdMoveDown) || (id >= kCmdScaleIn && id <= kCmdFullScale) ||
         id == kCmdManualZone || id == kCmdFileNew || id == kCmdFileSave || id == kCmdFileSaveAs || id == kCmdPrint ||
         id == kCmdPrintPreview;
}

void KalimoEngineMeasure::SetSignalRows(std::vector<SignalRow> rows) {
  rows_ = std::move(rows);
  // One fresh entry per row keeps state_ aligned with rows_. Old entries go without their graphs
  // being deleted, so call this before any graph is built.
  state_.assign(rows_.size(), RowState());
  LoadRowScales();
}

void KalimoEngineMeasure::UseNoteNames() {
  noteNames_ = std::make_unique<cUnitConverter>(1, 2, LoadText(kNoteNamesString) == "DOREMIFA" ? 1 : 0);
}

void KalimoEngineMeasure::UseKeyTable(int table, std::vector<KeyEntry> own, bool viewKeys) {
  if (viewKeys) {
    const std::vector<KeyEntry>& view = torvi::engine::ViewKeys();
    own.insert(own.end(), view.begin(), view.end());
  }
  // The table is stored under its id before that id is selected below.
  torvi::engine::SetProgramKeyTable(table, std::move(own));
  SetKeyTable(table);
}

// Returns the first match, so a second row with the same code cannot be reached by code. An
// unknown code gives -1, which the getters turn into null.
int KalimoEngineMeasure::IndexOf(FOURCC code) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].code == code) return static_cast<int>(i);
  return -1;
}

DataSignal* KalimoEngineMeasure::GetRowSignal(FOURCC code) const {
  const int i = IndexOf(code);
  return i >= 0 ? state_[i].signal : nullptr;
}

GraphSignal* KalimoEngineMeasure::GetRowGraph(FOURCC code) const {
  const int i = IndexOf(code);
  // The pointer may outlast its graph, so it is returned only while the graph is still registered.
  return i >= 0 && state_[i].graph != nullptr && Graph::IsRegistered(state_[i].graph) ? state_[i].graph : nullptr;
}

ChannelScale* KalimoEngineMeasure::GetRowScale(FOURCC code) {
  const int i = IndexOf(code);
  // Points into state_, so it holds only until SetSignalRows replaces the entries.
  return i >= 0 && rows_[i].scaled ? &state_[i].scale : nullptr;
}

// ---- rows of page 0 ----

void KalimoEngineMeasure::Initialize(DisplayManager* dm) {
  KalimoEngine::Initialize(dm);
  // SetPageRows must have been called before this, or pageRows_ is still 0 and the page is left as
  // the base made it.
  if (dm != nullptr && pageRows_ > 0) SetPage(0, "", pageRows_, 1, TRUE, dm);
}

void KalimoEngineMeasure::LoadRowScales() {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].scaled) GetChannelScale(rows_[i].code, &state_[i].scale);
}

void KalimoEngineMeasure::BuildSignalRows() {
  // Frees the graphs of an earlier build first, so the pages can be built repeatedly.
  FreeSignalRows();
  LoadRowScales();
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0) return;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const SignalRow& r = rows_[i];
    RowState& s = state_[i];
    // Skips channels without a row, beyond the page or not loaded. On a page of 3 rows, row 2 is
    // the last accepted and row 3 is passed over.
    if (r.row < 0 || r.row >= dm->GetRowCount(0) || s.signal == nullptr) continue;
    s.graph = new GraphSignal(s.signal, FALSE);
    // A row without a stored scale keeps the graph's own range.
    SetSignalRow(0, r.row, s.graph, s.signal, 0,
                 {r.code, r.unit, r.scaled ? &s.scale : nullptr,
                  r.scaled ? ScalePolicy::kSignalRange : ScalePolicy::kGraphDefault});
  }
}

void KalimoEngineMeasure::FreeSignalRows() {
  DisplayManager* dm = GetDisplayManager();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    RowState& s = state_[i];
    if (s.graph == nullptr) continue;
    // A graph that is no longer registered is already gone, so its pointer is only forgotten.
    if (Graph::IsRegistered(s.graph)) {
      const int row = rows_[i].row;
      // The cell is emptied only if it still shows this graph; another graph put there since
      // stays. This comes before the delete so that the cell keeps no dead pointer.
      if (dm != nullptr && dm->GetPageCount() > 0 && row >= 0 && row < dm->GetRowCount(0) &&
          dm->GetGraph(0, row, 0) == s.graph)
        dm->SetGraph(0, row, 0, nullptr, FALSE);
      UnlinkGraph(s.graph);
      delete s.graph;
    }
    s.graph = nullptr;
  }
}

// The program's part goes first, while the signals and graphs it may refer to still exist. The
// signals belong to the base, so they are only forgotten, after the graphs drawn from them are
// deleted.
void KalimoEngineMeasure::ClearDocumentObjects() {
  ClearProgram();
  DeleteBoundary(kBegin);
  DeleteBoundary(kEnd);
  FreeSignalRows();
  for (RowState& s : state_) s.signal = nullptr;
}

void KalimoEngineMeasure::BuildPages() {
  BuildSignalRows();
  UpdateTitles();
}

void KalimoEngineMeasure::UpdateTitles() {
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0) {
    const int rows = dm->GetRowCount(0);
    for (const SignalRow& r : rows_)
      if (r.row >= 0 && r.row < rows) SetRowLabel(0, r.row, "%s", LoadText(r.captionId).c_str());
    // Written after the channel captions, so it wins if a channel has the same row. Captions are
    // passed through "%s" so that a percent sign in one is not read as a format.
    if (resultsRow_ >= 0 && resultsRow_ < rows) SetRowLabel(0, resultsRow_, "%s", LoadText(kResultsCaption).c_str());
  }
  KalimoEngine::UpdateTitles();
}

// ---- documents ----

int KalimoEngineMeasure::OpenDocument(const char* path, int multi) {
  // Cleared before the base opens anything, so a refused open also leaves no row signals, graphs
  // or boundary cursors here.
  ClearDocumentObjects();
  // A refused open is said once, by the document, with the error recorded here.
  if (!KalimoEngine::OpenDocument(path, multi)) return 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) state_[i].signal = GetSignal(rows_[i].code, 0);
  // Called once the row signals are set, so a program can already use GetRowSignal in it.
  FetchSignals();
  return 1;
}

int KalimoEngineMeasure::CloseDocument() {
  // The graphs must go before the base closes the document whose signals they show.
  ClearDocumentObjects();
  return KalimoEngine::CloseDocument();
}

// ---- measure readout ----

void KalimoEngineMeasure::ShowMeasureReadout() {
  GraphCursor* cursor = GetMeasureCursor();
  if (cursor == nullptr) return;
  std::vector<ReadoutRow> rows;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].row >= 0 && state_[i].signal != nullptr)
      rows.push_back({rows_[i].row, rows_[i].code, state_[i].signal, LoadText(rows_[i].captionId)});
  ShowReadout(cursor, 0, rows, noteNames_.get());
}

void KalimoEngineMeasure::OnMeasures() {
  KalimoEngine::OnMeasures();
  ShowMeasureReadout();
}

int KalimoEngineMeasure::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  if (on && marker != nullptr && marker == GetMeasureCursor()) ShowMeasureReadout();
  return 1;
}

int KalimoEngineMeasure::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  if (marker != nullptr && marker == GetMeasureCursor()) ShowMeasureReadout();
  return 1;
}

// ---- boundary cursors ----

GraphLabelledCursor* KalimoEngineMeasure::GetBoundary(Boundary which) const {
  GraphLabelledCursor* cursor = boundaries_[which];
  // The address alone is not enough, since a later marker could be allocated at the same one; the
  // serial recorded at creation must match too.
  return cursor != nullptr && Graph2D::IsMarkerAlive(cursor, boundarySerials_[which]) ? cursor : nullptr;
}

void KalimoEngineMeasure::DeleteBoundary(Boundary which) {
  // Markers die with the last two-dimensional graph: only a live one is deleted here.
  if (GraphLabelledCursor* cursor = GetBoundary(which)) delete cursor;
  boundaries_[which] = nullptr;
  boundarySerials_[which] = 0;
}

GraphLabelledCursor* KalimoEngineMeasure::SetBoundary(Boundary which, float x) {
  DeleteBoundary(which);
  auto* cursor = new GraphLabelledCursor(LoadText(kBoundaryCaptions[which]).c_str(), x, "ms");
  boundaries_[which] = cursor;
  boundarySerials_[which] = cursor->GetSerial();
  return cursor;
}

// ---- delayed actions ----

int KalimoEngineMeasure::AddDelayedAction(std::uint32_t delayMs, std::function<void()> run) {
  actions_.push_back({DelayedAction(delayMs), std::move(run)});
  // Actions are never removed, so an index stays valid: the first call returns 0, the second 1.
  return static_cast<int>(actions_.size()) - 1;
}

void KalimoEngineMeasure::StampAction(int index) {
  if (index >= 0 && index < static_cast<int>(actions_.size())) actions_[index].delay.Stamp();
}

void KalimoEngineMeasure::CancelAction(int index) {
  if (index >= 0 && index < static_cast<int>(actions_.size())) actions_[index].delay.Cancel();
}

const DelayedAction* KalimoEngineMeasure::GetAction(int index) const {
  // Points into actions_, so a later AddDelayedAction may invalidate it.
  return index >= 0 && index < static_cast<int>(actions_.size()) ? &actions_[index].delay : nullptr;
}

int KalimoEngineMeasure::OnIdle() {
  int more = KalimoEngine::OnIdle();
  for (Action& action : actions_) {
    if (action.delay.TakeDue()) {
      // The action must not call AddDelayedAction: growing actions_ would invalidate this loop.
      if (action.run) action.run();
    } else if (action.delay.IsPending()) {
      // Further passes are wanted until it falls due.
      more = 1;
    }
  }
  return more;
}

// ---- sheets and the right-button menu ----

void KalimoEngineMeasure::DeleteOptionPages() {
  optionPages_.clear();
  DeleteProgramPages();
}

int KalimoEngineMeasure::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  DeleteOptionPages();
  AddProgramOptionPages(sheet);
  std::vector<ScalePageSource> sources;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].scaled) continue;
    GraphSignal* graph = GetRowGraph(rows_[i].code);
    // The source holds the address of the scale, so the rows must not be replaced while the sheet
    // is open. The graph may be null for a channel that is not shown.
    sources.push_back({graph, &state_[i].scale, rows_[i].captionId});
  }
  optionPages_ = AddChannelScalePages(sheet, sources);
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEngineMeasure::OnOptionsClosed(int result) {
  // The pages are gone before OnOptionsApply runs, so it must work from stored values and not from
  // the pages.
  DeleteOptionPages();
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

int KalimoEngineMeasure::OnPropertiesApply(int page, int row, int column) {
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineMeasure::OnPropertiesClosed(int, int page, int row, int column) {
  DeleteProgramPages();
  // Applied whatever the result: what an Apply stored stays, and an apply acts only on what its
  // pages marked changed.
  OnPropertiesApply(page, row, column);
  // The base is told 1 whatever the result was, in keeping with the apply above.
  return KalimoEngine::OnPropertiesClosed(1, page, row, column);
}

int KalimoEngineMeasure::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                             DisplayManager* dm) {
  // A null menu skips only the program's items; the base is still called.
  if (menu != nullptr) AddProgramContextItems(menu, page, row, column);
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}
