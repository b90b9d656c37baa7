/*
 * Runs one recording through two pages, five signal rows and a grid of results. Opening a document
 * takes the signal pointers and runs the F0 and closed-quotient steps; BuildPages then makes the
 * graphs, puts the measuring zone back and computes the results. Later changes to the zone or the
 * criterion level only leave a mark, and OnIdle does the computing. Signals, graphs, cycles and
 * zone describe the same document, so FreeDerivedData drops them together before it is opened or
 * closed.
 */
#include "KalimoEngineGlottra.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "CCmdUI.h"
#include "CMenu.h"
#include "CPropertyPage.h"
#include "DisplayManager.h"
#include "DlgPropCQ.h"
#include "DlgWarningEggPhase.h"
#include "DspEggParam.h"
#include "DspPitchJit.h"
#include "DspUnitConv.h"
#include "EngineCommands.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphDistrib.h"
#include "GraphEggTicked.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"

using namespace torvi::engine;

namespace {

// The codes, captions and units are indexed by GlottraSettings::Row, as are the signal lists in
// ShowSignalRow and ShowReadout. A new or moved row has to change in every one of them.
constexpr FOURCC kRowCodes[GlottraSettings::kRowCount] = {FourCC("wave"), FourCC("int "), FourCC("glo "),
                                                          FourCC("f0  "), FourCC("eggw")};
constexpr int kRowCaptions[GlottraSettings::kRowCount] = {2101, 2103, 2110, 2102, 16705};
constexpr const char* kRowUnits[GlottraSettings::kRowCount] = {"", "dB", "", "Hz", ""};

// Deletes only a graph that is still registered, so a pointer to one already destroyed elsewhere
// is just cleared. The reference lets the caller's own pointer become null.
template <typename T>
void DeleteIfLive(T*& graph) {
  if (graph != nullptr && Graph::IsRegistered(graph)) delete graph;
  graph = nullptr;
}

// Takes the graphs out of the cells without deleting them, so the display manager holds no pointer
// to a graph that FreePages is about to delete.
void EmptyPage(DisplayManager* dm, int page) {
  if (dm == nullptr || page >= dm->GetPageCount()) return;
  for (int row = 0; row < dm->GetRowCount(page); ++row)
    for (int column = 0; column < dm->GetColumnCount(page, row); ++column) dm->SetGraph(page, row, column, nullptr, FALSE);
}

std::vector<KeyEntry> OwnKeys() {
  std::vector<KeyEntry> keys = {
      {'1', false, kCmdPage1},          {kVkNumpad0 + 1, false, kCmdPage1},
      {'2', false, kCmdPage2},          {kVkNumpad0 + 2, false, kCmdPage2},
      {'A', false, 5200},               {'C', false, 5209},
      {'F', true, 5204, true},          {'M', false, kCmdMeasures},
      {'O', false, kCmdOptions},        {'P', false, kCmdPlayback},
      {'R', false, kCmdRecord},         {'S', false, kCmdManualZone},
  };
  const std::vector<KeyEntry>& view = ViewKeys();
  keys.insert(keys.end(), view.begin(), view.end());
  return keys;
}

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineGlottra(); }

// Speech, intensity and EGG must be in a document; F0 and the closed quotient may be absent, and
// their pointers are then null.
KalimoEngineGlottra::KalimoEngineGlottra() : KalimoEngine("Kalimo", 1) {
  AddChannel(FourCC("wave"), ChannelDeclaration::kRequired);
  AddChannel(FourCC("int "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("glo "), ChannelDeclaration::kRequired);
  AddChannel(FourCC("f0  "), ChannelDeclaration::kOptional);
  AddChannel(FourCC("eggw"), ChannelDeclaration::kOptional);
  SetDocType("KUL", Text(16000).c_str());
  SetProgramKeyTable(kKeyTable, OwnKeys());
  SetKeyTable(kKeyTable);
  noteNames_ = std::make_unique<cUnitConverter>(1, 2, Text(4350) == "DOREMIFA" ? 1 : 0);
  LoadStoredSettings();
  const std::string title = Text(128);
  // Keeps the text before the first line break: "A\nB" gives "A". Without a break, find returns
  // npos and substr keeps the whole text.
  appTitle_ = title.substr(0, title.find('\n'));
}

KalimoEngineGlottra::~KalimoEngineGlottra() {
  DeleteSheetPages();
  FreeDerivedData();
  noteNames_.reset();
}

// Without a registry the EGG settings keep the values they have, while the distribution blocks
// still get their built-in ones.
void KalimoEngineGlottra::LoadStoredSettings() {
  LibRegistry* registry = GetRegistry();
  if (registry != nullptr) glottra::ReadEggSettings(*registry, settings_);
  for (int r = 0; r < GlottraSettings::kRowCount; ++r) GetChannelScale(kRowCodes[r], &settings_.scales[r]);
  glottra::ReadDistribSettings(registry, settings_);
}

void KalimoEngineGlottra::GetAutomaticBounds(float* start, float* end) const {
  if (start != nullptr) *start = autoStart_;
  if (end != nullptr) *end = autoEnd_;
}

GraphSignal* KalimoEngineGlottra::GetRowGraph(int row) const {
  return row >= 0 && row < GlottraSettings::kRowCount ? rowGraphs_[row] : nullptr;
}

// ---- pages ----

void KalimoEngineGlottra::Initialize(DisplayManager* dm) {
  KalimoEngine::Initialize(dm);
  SetPage(0, "", 5, 1, TRUE, dm);
  AddPage("", 3, 2, TRUE, dm);
  // Printing from the command line (or the session browser) never stops on a dialog.
  LibRegistry* registry = GetRegistry();
  // A missing registry or key counts as 0, so the reminder appears unless it was switched off.
  const int hidden = registry != nullptr ? registry->GetProfileInt("HideTip", 0) : 0;
  if (hidden == 0 && !IsUnattended()) OnCommand5209();
}

int KalimoEngineGlottra::DetachDisplayManager(DisplayManager* dm) {
  // The pages go while the manager is still attached, because FreePages reaches the cells through
  // GetDisplayManager. Detaching some other manager leaves them alone.
  if (dm == GetDisplayManager()) FreePages();
  return KalimoEngine::DetachDisplayManager(dm);
}

// The order matters: the cells are emptied first, then a row graph is unlinked from the others,
// and only then deleted. Calling it again does no harm, as the pointers are null afterwards.
void KalimoEngineGlottra::FreePages() {
  DisplayManager* dm = GetDisplayManager();
  EmptyPage(dm, 0);
  EmptyPage(dm, 1);
  for (GraphSignal*& graph : rowGraphs_) {
    if (graph != nullptr && Graph::IsRegistered(graph)) UnlinkGraph(graph);
    DeleteIfLive(graph);
  }
  // This is a second pointer to the graph in the EGG row, which the loop has just deleted, so it
  // is cleared and not deleted.
  eggGraph_ = nullptr;
  DeleteIfLive(eggTable_);
  DeleteIfLive(intensityTable_);
  DeleteIfLive(f0Distrib_);
  DeleteIfLive(intensityDistrib_);
  DeleteIfLive(scatter_);
  DeleteIfLive(spectrum_);
}

void KalimoEngineGlottra::BuildPages() {
  // Rebuilding destroys the graphs that the zone is shown on, so its state is saved first and
  // restored once the new graphs stand.
  const AnalysisZone::Saved zone = zone_.Save();
  FreePages();
  BuildSignalPage();
  BuildResultsPage();
  zone_.Restore(zone);
  if (wave_ != nullptr) {
    // A document without a stored zone gets the automatic one, so that the results have something
    // to measure.
    if (zone_.Get() == nullptr) OnCommand5200();
    ComputeResults();
    // The results have just been computed; a mark still pending would make OnIdle compute them
    // again.
    resultsDue_.Cancel();
  }
  // From here on MarkModified sets the mark at once.
  opening_ = false;
  UpdateTitles();
}

void KalimoEngineGlottra::ShowSignalRow(int row) {
  DisplayManager* dm = GetDisplayManager();
  DataSignal* const signals[GlottraSettings::kRowCount] = {wave_, intensity_, egg_, f0_, cq_};
  DataSignal* signal = signals[row];
  // An absent signal returns before the old graph is removed. The row test also covers a page 0
  // that has fewer rows than the enum.
  if (dm == nullptr || dm->GetPageCount() == 0 || row >= dm->GetRowCount(0) || signal == nullptr) return;
  RemoveSignalGraph(row);
  GraphSignal* graph = nullptr;
  if (row == GlottraSettings::kEgg) {
    // The graphs do not own their signals (FALSE), so they have to be deleted before the
    // document's signals go.
    eggGraph_ = new GraphEggTicked(signal, FALSE, 1, 1);
    // The closed-quotient step can run before this graph exists; cycles already found are handed
    // over here.
    if (!cycles_.empty()) eggGraph_->SetTicks(static_cast<int>(cycles_.size()), cycles_.data());
    graph = eggGraph_;
  } else {
    graph = new GraphSignal(signal, FALSE);
  }
  rowGraphs_[row] = graph;
  SetSignalRow(0, row, graph, signal, 0,
               {kRowCodes[row], kRowUnits[row], &settings_.scales[row], ScalePolicy::kSignalRange});
}

void KalimoEngineGlottra::RemoveSignalGraph(int row) {
  // A reference to the slot, so that DeleteIfLive at the end clears rowGraphs_ itself.
  GraphSignal*& graph = rowGraphs_[row];
  if (graph == nullptr) return;
  if (DisplayManager* dm = GetDisplayManager(); dm != nullptr && row < dm->GetRowCount(0)) {
    dm->SetGraph(0, row, 0, nullptr, FALSE);
  }
  if (Graph::IsRegistered(graph)) UnlinkGraph(graph);
  // Has to come before the delete: DeleteIfLive sets graph to null, the comparison would then
  // fail, and eggGraph_ would be left dangling.
  if (graph == eggGraph_) eggGraph_ = nullptr;
  DeleteIfLive(graph);
}

void KalimoEngineGlottra::BuildSignalPage() {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr) return;
  while (dm->GetPageCount() < 2) dm->AddPage("", 1, 1, TRUE);
  SetPage(0, "", GlottraSettings::kRowCount, 1, TRUE);
  for (int row = 0; row < GlottraSettings::kRowCount; ++row) ShowSignalRow(row);
}

void KalimoEngineGlottra::BuildResultsPage() {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr) return;
  SetPage(1, "", 3, 2, TRUE);
  // The extra row is row 0, the heading; measure r stands in row r + 1.
  eggTable_ = new GraphArray(GlottraResults::kEggRows + 1, 2);
  intensityTable_ = new GraphArray(GlottraResults::kIntensityRows + 1, 2);
  f0Distrib_ = new GraphDistrib();
  intensityDistrib_ = new GraphDistrib();
  DataCurve empty;
  scatter_ = new GraphCurve("Hz", "Hz", &empty, 3, 1);
  spectrum_ = new GraphCurve("dB", "Hz", &empty, 1, 1);
  spectrum_->SetHorizontalScale("Hz", 0, 6000);
  spectrum_->SetVerticalScale("dB", -10, 70);
  // A width of 0 would give both axes no extent, so 20 takes its place. Both axes are centred on
  // 100: a width of 20 shows 80 to 120.
  const int width = settings_.f0Plot.width != 0 ? settings_.f0Plot.width : 20;
  scatter_->SetHorizontalScale("Hz", static_cast<float>(100 - width), static_cast<float>(100 + width));
  scatter_->SetVerticalScale("Hz", static_cast<float>(100 - width), static_cast<float>(100 + width));
  SetGraph(1, 0, 0, eggTable_, nullptr, 0, 0);
  SetGraph(1, 1, 0, f0Distrib_, nullptr, 0, 0);
  SetGraph(1, 2, 0, scatter_, nullptr, 0, 0);
  SetGraph(1, 0, 1, intensityTable_, nullptr, 0, 0);
  SetGraph(1, 1, 1, intensityDistrib_, nullptr, 0, 0);
  SetGraph(1, 2, 1, spectrum_, nullptr, 0, 0);
  // The labels of the tables stand until the first results.
  const std::string mean = Text(3040), mode = Text(3090), deviation = Text(3060), variation = Text(3070);
  const std::string eggLabels[GlottraResults::kEggRows] = {
      mean + " F0", mode + " F0", deviation + " F0", variation + " F0", Text(2370), Text(2375), Text(2371),
      Text(2372), Text(16705)};
  eggTable_->SetCell(0, 0, "%s", Text(2110).c_str());
  for (int r = 0; r < GlottraResults::kEggRows; ++r) eggTable_->SetCell(r + 1, 0, "%s", eggLabels[r].c_str());
  const std::string intensityLabels[GlottraResults::kIntensityRows] = {mean, mode, deviation, variation};
  intensityTable_->SetCell(0, 0, "%s", Text(2103).c_str());
  for (int r = 0; r < GlottraResults::kIntensityRows; ++r)
    intensityTable_->SetCell(r + 1, 0, "%s", intensityLabels[r].c_str());
}

void KalimoEngineGlottra::UpdateTitles() {
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0) {
    for (int row = 0; row < GlottraSettings::kRowCount && row < dm->GetRowCount(0); ++row)
      SetRowLabel(0, row, "%s", Text(kRowCaptions[row]).c_str());
  }
  // BuildSignalPage can add the second page as a single cell, so the labels wait until it has its
  // three rows.
  if (dm != nullptr && dm->GetPageCount() > 1 && dm->GetRowCount(1) >= 3) {
    struct Cell {
      int row, column, text;
    };
    static const Cell cells[] = {{0, 0, 16604}, {1, 0, 3161}, {2, 0, 3162}, {0, 1, 3006}, {1, 1, 3165}, {2, 1, 2341}};
    for (const Cell& c : cells)
      if (c.column < dm->GetColumnCount(1, c.row)) SetLabel(1, c.row, c.column, "%s", Text(c.text).c_str());
  }
  KalimoEngine::UpdateTitles();
}

// ---- documents ----

void KalimoEngineGlottra::FreeDerivedData() {
  // The engine only borrows these pointers, so they are cleared and not deleted. A null wave_ also
  // tells the rest of the class that no document is open.
  wave_ = intensity_ = egg_ = f0_ = cq_ = nullptr;
  f0Id_ = cqId_ = -1;
  // The graphs go before the zone and the cycle records, and both callers run this function before
  // the base class opens or closes a document, while the drawn signals still exist.
  FreePages();
  zone_.Delete();
  zone_.SetAutomatic(false);
  measureCursor_ = nullptr;
  autoStart_ = autoEnd_ = 0;
  resultsDue_.Cancel();
  recomputeCQ_ = false;
  f0Recomputed_ = false;
  jitter_.reset();
  periods_.clear();
  measurePeriods_.clear();
  eggParam_.reset();
  cycles_.clear();
  results_ = GlottraResults();
}

int KalimoEngineGlottra::OpenDocument(const char* path, int multi) {
  // Clears the previous document's data even when the open then fails, which leaves the engine
  // empty.
  FreeDerivedData();
  // The error is recorded: whoever asked for the open says it, once.
  if (!KalimoEngine::OpenDocument(path, multi)) return 0;
  wave_ = GetSignal(FourCC("wave"));
  intensity_ = GetSignal(FourCC("int "));
  egg_ = GetSignal(FourCC("glo "));
  f0_ = GetSignal(FourCC("f0  "));
  cq_ = GetSignal(FourCC("eggw"));
  // The ids are kept beside the pointers and are -1 for a signal that the document lacks.
  f0Id_ = FindSignalId(FourCC("f0  "));
  cqId_ = FindSignalId(FourCC("eggw"));
  // Set before the two steps, so that a change they report through MarkModified is held back until
  // idle time.
  opening_ = true;
  F0Step();
  ClosedQuotientStep();
  return 1;
}

int KalimoEngineGlottra::CloseDocument() {
  if (LibRegistry* registry = GetRegistry()) {
    // LoadDocument may have replaced the level with the document's own. Reading the profile again
    // keeps that level from passing to the next document.
    ReadProfileFields(*registry, static_cast<EggSettings&>(settings_), glottra::kLevelFields);
    settings_.reversed = registry->GetProfileInt("ReverseEGG", 0) != 0 ? 1 : 0;
  }
  FreeDerivedData();
  return KalimoEngine::CloseDocument();
}

int KalimoEngineGlottra::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngine::LoadDocument(archive);
  float start = 0, width = 0;
  // Both values are needed; a document that holds only one of them gets no zone from here.
  if (GetDocFloat("CURSORPOS", &start) && GetDocFloat("CURSORDURATION", &width)) {
    // A zone read from a file is made to fit the speech; one that cannot fit is no zone.
    if (AnalysisZone::Clamp(wave_ != nullptr ? wave_->GetDuration() : 0.0f, &start, &width)) {
      zone_.Make("", start, width);
      // The results belong to the zone, so a new zone marks them as due.
      resultsDue_.Stamp();
    }
    zone_.SetAutomatic(false);
  }
  float level = 0;
  // Only a fraction strictly between 0 and 1 is taken: 0.4 replaces the current level, while 0, 1
  // or 35 leaves it as it was.
  if (GetDocFloat("CQ_THRESHOLD", &level) && level > 0 && level < 1) settings_.level = level;
  return result;
}

int KalimoEngineGlottra::StoreDocument(DataArchive& archive) {
  // The values are set before the base class stores the document, so that it finds them. Without a
  // zone, the two zone values are left untouched.
  if (GraphZone* zone = zone_.Get()) {
    SetDocFloat("CURSORPOS", zone->GetX());
    SetDocFloat("CURSORDURATION", zone->GetWidth());
  }
  SetDocFloat("CQ_THRESHOLD", settings_.level);
  return KalimoEngine::StoreDocument(archive);
}

// Ids need not equal positions, so the list is searched by type. The first match wins, and -1
// means that there is none.
int KalimoEngineGlottra::FindSignalId(FOURCC code) const {
  for (int i = 0; i < GetSignalCount(); ++i) {
    int id = -1;
    const DataSignal* signal = GetSignalAt(i, 0, &id);
    if (signal != nullptr && signal->GetType() == code) return id;
  }
  return -1;
}

void KalimoEngineGlottra::MarkModified() {
  // While a document opens, the framework clears the modified mark after the steps ran: the mark
  // waits for the next idle pass.
  if (opening_) {
    modifiedPending_ = true;
  } else {
    SetModified(1);
  }
}

// ---- idle, cursors and zone ----

int KalimoEngineGlottra::OnIdle() {
  const int more = KalimoEngine::OnIdle();
  // The mark held back by MarkModified while the document opened is set here, after the base
  // class's own idle work.
  if (modifiedPending_) {
    modifiedPending_ = false;
    SetModified(1);
  }
  if (recomputeCQ_) {
    // The flag is cleared before the work, so one request leads to one computation, and a request
    // raised during it is kept for the next pass.
    recomputeCQ_ = false;
    // A new closed quotient also changes the results, so they are marked as due as well.
    resultsDue_.Stamp();
    ComputeClosedQuotient();
  }
  // With nothing pending, the base class's answer decides whether more idle passes follow.
  if (!resultsDue_.IsPending()) return more;
  if (resultsDue_.TakeDue()) ComputeResults();
  // Nonzero asks for another idle pass. Without it, results that are pending but not yet due would
  // wait for the next message.
  return 1;
}

int KalimoEngineGlottra::OnViewRangeChanged(float start, float end) {
  KalimoEngine::OnViewRangeChanged(start, end);
  return 1;
}

int KalimoEngineGlottra::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  if (on) ShowReadout(marker);
  return 1;
}

int KalimoEngineGlottra::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  // Moving the zone only marks the results as due, so dragging does not compute them at every
  // step. A zone moved by hand stops being automatic.
  if (marker != nullptr && marker->GetType() == GraphMarker::kTypeZone) {
    resultsDue_.Stamp();
    SetModified(1);
    zone_.SetAutomatic(false);
  } else if (marker != nullptr && marker == GetMeasureCursor()) {
    ShowReadout(marker);
  }
  return 1;
}

void KalimoEngineGlottra::OnMeasures() {
  KalimoEngine::OnMeasures();
  measureCursor_ = GetMeasureCursor();
  if (measureCursor_ != nullptr) ShowReadout(measureCursor_);
}

void KalimoEngineGlottra::ShowReadout(GraphMarker* cursor) {
  // Optional signals can be null here; their rows are passed on all the same, so row numbers and
  // captions stay in step.
  DataSignal* const signals[GlottraSettings::kRowCount] = {wave_, intensity_, egg_, f0_, cq_};
  std::vector<ReadoutRow> rows;
  for (int row = 0; row < GlottraSettings::kRowCount; ++row)
    rows.push_back({row, kRowCodes[row], signals[row], Text(kRowCaptions[row])});
  KalimoEngine::ShowReadout(cursor, 0, rows, noteNames_.get());
}

void KalimoEngineGlottra::OnPlayback() {
  // A selected zone is played in place of the base class's playback, which runs only when the zone
  // did not take the command.
  if (zone_.PlayIfSelected(*this, wave_)) return;
  KalimoEngine::OnPlayback();
}

int KalimoEngineGlottra::OnManualZone() {
  if (!KalimoEngine::OnManualZone()) return 0;
  zone_.SetAutomatic(false);
  float start = 0, end = 0;
  if (Graph2D::GetSelection(start, end) == nullptr) return 0;
  // A selection can run past either end of the recording; the zone measures what was recorded.
  if (wave_ != nullptr) {
    // With a duration of 3000, a selection from -50 to 3200 becomes 0 to 3000.
    start = std::max(start, 0.0f);
    end = std::min(end, wave_->GetDuration());
  }
  // A selection wholly past the end fails here: with a duration of 3000, 3100 to 3200 becomes 3100
  // to 3000. An empty one fails too.
  if (!(start < end)) return 0;
  zone_.Make(Text(3205).c_str(), start, end - start);
  resultsDue_.Stamp();
  SetModified(1);
  return 1;
}

// ---- menus and commands ----

void KalimoEngineGlottra::AddViewMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdPage1, Text(4940).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage2, Text(4941).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngine::AddViewMenuItems(menu);
}

void KalimoEngineGlottra::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdAutomaticZone, Text(4931).c_str());
    menu->AppendMenu(MF_STRING, kCmdManualZone, Text(4934).c_str());
  }
  KalimoEngine::AddActionMenuItems(menu);
}

void KalimoEngineGlottra::AddToolsMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdEggPhase, Text(16708).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngine::AddToolsMenuItems(menu);
}

int KalimoEngineGlottra::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                             DisplayManager* dm) {
  if (menu != nullptr && page == 0) {
    if (row == GlottraSettings::kEgg) {
      menu->AppendMenu(MF_STRING, kCmdEggPhase, Text(16708).c_str());
      menu->AppendMenu(MF_SEPARATOR);
    }
    float start = 0, end = 0;
    // The manual zone is offered only while there is a selection to make it from, and the
    // automatic one only when the zone is not automatic already.
    if (Graph2D::GetSelection(start, end) != nullptr) menu->AppendMenu(MF_STRING, kCmdManualZone, Text(4934).c_str());
    if (!zone_.IsAutomatic()) menu->AppendMenu(MF_STRING, kCmdAutomaticZone, Text(4931).c_str());
  }
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}

void KalimoEngineGlottra::OnProgramCommand(int index) {
  // The index counts from kCmdProgramFirst, so adding it back gives the command id. Ids not
  // handled here go to the base class.
  switch (kCmdProgramFirst + static_cast<UINT>(index)) {
    case kCmdAutomaticZone: OnCommand5200(); return;
    case kCmdComputeF0: OnCommand5204(); return;
    case kCmdEggPhase: OnCommand5209(); return;
    default: KalimoEngine::OnProgramCommand(index);
  }
}

void KalimoEngineGlottra::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  // These commands need an open document, which wave_ stands for. Other ids keep the state that
  // the base class gives them.
  const bool ruled = id == kCmdPlayback || (id >= kCmdZoomIn && id <= kCmdMoveDown) ||
                     (id >= kCmdScaleIn && id <= kCmdFullScale) || id == kCmdInformation || id == kCmdMeasures ||
                     id == kCmdManualZone || id == kCmdFileNew || id == kCmdFileSave || id == kCmdFileSaveAs ||
                     id == kCmdPrint || id == kCmdPrintPreview;
  if (ruled) {
    state->Enable(wave_ != nullptr ? TRUE : FALSE);
  } else {
    KalimoEngine::OnUpdateCommandUI(state);
  }
}

// With a reversed curve the result is "wave int glo /f0egg /revegg". The flag is read at the time
// of the call, so a change made in the phase dialog reaches the next recording.
std::string KalimoEngineGlottra::RecorderArguments() const {
  std::string arguments = "wave int glo /f0egg";
  if (settings_.reversed != 0) arguments += " /revegg";
  return arguments;
}

void KalimoEngineGlottra::OnRecord() { LaunchRecorder(RecorderArguments().c_str(), 0); }

void KalimoEngineGlottra::OnCommand5209() {
  // The dialog works on the flag through its address, so settings_ must stay in place while it is
  // open.
  CDlgWarningEggPhase dialog(&settings_.reversed);
  dialog.DoModal();
}

// ---- property and options sheets ----

void KalimoEngineGlottra::DeleteSheetPages() {
  // The sheets receive raw pointers to these pages, so the pages may go only after a sheet has
  // closed or before a new one is filled.
  optionPages_.clear();
  cqPage_.reset();
}

int KalimoEngineGlottra::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  DeleteSheetPages();
  if (page == 0 && (row == GlottraSettings::kEgg || row == GlottraSettings::kClosedQuotient)) {
    // The page edits settings_ directly and reports a changed level through levelChanged, which
    // OnOptionsApply reads.
    cqPage_ = std::make_unique<CDlgPropCQ>(&settings_, CDlgPropCQ::kCaption);
    if (sheet != nullptr) sheet->AddPage(cqPage_.get());
  }
  return KalimoEngine::AddPropertyPages(sheet, page, row, column);
}

int KalimoEngineGlottra::OnPropertiesClosed(int result, int page, int row, int column) {
  // The pages can go before the changes are applied, because applying reads settings_ and the
  // graphs, not the pages. Result 1 is the platform's IDOK.
  DeleteSheetPages();
  if (result == 1) OnPropertiesApply(page, row, column);
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEngineGlottra::OnPropertiesApply(int page, int row, int column) {
  // Both sheets can hold the closed-quotient page, so both apply their changes through the same
  // function.
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineGlottra::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  DeleteSheetPages();
  std::vector<ScalePageSource> scales;
  // Absent signals leave a null graph in their entry, while the stored scale is still passed
  // along.
  for (int row = 0; row < GlottraSettings::kRowCount; ++row)
    scales.push_back({rowGraphs_[row], &settings_.scales[row], kRowCaptions[row]});
  optionPages_ = AddChannelScalePages(sheet, scales);
  std::vector<std::unique_ptr<CPropertyPage>> distributions =
      AddDistribPages(sheet, {{f0Distrib_, &settings_.f0Distrib, 3161},
                              {scatter_, &settings_.f0Plot, 3162},
                              {intensityDistrib_, &settings_.intensityDistrib, 3165}});
  // The pages are moved into optionPages_ to keep them alive while the sheet is open; the local
  // vector would destroy them on return.
  for (auto& page : distributions) optionPages_.push_back(std::move(page));
  cqPage_ = std::make_unique<CDlgPropCQ>(&settings_, CDlgPropCQ::kCaption);
  if (sheet != nullptr) sheet->AddPage(cqPage_.get());
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEngineGlottra::OnOptionsClosed(int result) {
  DeleteSheetPages();
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

int KalimoEngineGlottra::OnOptionsApply() {
  // A distribution page on its graph changed the graph: the next results keep its classes.
  struct Kept {
    GraphDistrib* graph;
    DistribSettings* block;
  };
  for (const Kept& k : {Kept{f0Distrib_, &settings_.f0Distrib}, Kept{intensityDistrib_, &settings_.intensityDistrib}}) {
    // A graph without values has no classes worth keeping, and copying them would overwrite the
    // settings. The null and registration tests cover pages not yet built or already torn down.
    if (k.graph != nullptr && Graph::IsRegistered(k.graph) && k.graph->GetValueCount() > 0) {
      // The cast drops any fraction, so a width of 20.7 is kept as 20.
      k.block->width = static_cast<int>(k.graph->GetWidth());
      k.block->step = static_cast<int>(k.graph->GetStep());
    }
  }
  if (settings_.levelChanged != 0) {
    // The flag is cleared as it is read, so a second apply does not repeat the work. The
    // computation itself waits for OnIdle.
    settings_.levelChanged = 0;
    recomputeCQ_ = true;
  }
  return KalimoEngine::OnOptionsApply();
}
