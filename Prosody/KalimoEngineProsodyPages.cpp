// The prosody engine's two pages (signals over time; results of the analysis zone), their titles
// and the measure readout, the analysis zone, the commands and the settings sheets.
#include <algorithm>
#include <cfloat>
#include <string>

#include "CCmdUI.h"
#include "CMenu.h"
#include "CPropertyPage.h"
#include "DisplayManager.h"
#include "DlgPropPause.h"
#include "DspPause.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphCursor.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "GraphProsogram.h"
#include "GraphSignal.h"
#include "GraphZone.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoDlgSettingsF0detection.h"
#include "KalimoEngineProsody.h"

using namespace torvi::engine;

namespace {

// Every graph pointer in this class passes through here before use. The members are raw pointers,
// so a graph deleted elsewhere would leave its member dangling; one that Graph no longer has
// registered reads as null.
template <typename T>
T* Live(T* graph) {
  return graph != nullptr && Graph::IsRegistered(graph) ? graph : nullptr;
}

// Takes the member by reference and sets it to null whether or not a graph was deleted, so a
// second call does nothing. The graph's cell must be emptied beforehand, as EmptyPage does.
template <typename T>
void DeleteIfLive(T*& graph) {
  if (Live(graph) != nullptr) delete graph;
  graph = nullptr;
}

// Empties every cell of a page, so that no deleted graph is left placed there.
void EmptyPage(DisplayManager* dm, int page) {
  // The results page may not exist yet when the graphs are deleted, so a page number past the
  // count is skipped instead of being passed on.
  if (dm == nullptr || page >= dm->GetPageCount()) return;
  for (int row = 0; row < dm->GetRowCount(page); ++row)
    for (int column = 0; column < dm->GetColumnCount(page, row); ++column) dm->SetGraph(page, row, column, nullptr, FALSE);
}

// Colours of the melody graph's curves: grey for the F0 channel, purple for the melody, magenta
// for the target points.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

}  // namespace

// These getters return null once a graph is gone, even if its member still holds an address.
// Callers test the result at each use instead of keeping it.
GraphSignal* KalimoEngineProsody::GetSpeechGraph() const { return Live(speechGraph_); }
GraphCurve* KalimoEngineProsody::GetMelodyGraph() const { return Live(melodyGraph_); }
GraphSignal* KalimoEngineProsody::GetIntensityGraph() const { return Live(intensityGraph_); }
GraphSignal* KalimoEngineProsody::GetPauseGraph() const { return Live(pauseGraph_); }
GraphArray* KalimoEngineProsody::GetF0Table() const { return Live(f0Table_); }
GraphArray* KalimoEngineProsody::GetIntensityTable() const { return Live(intensityTable_); }
GraphArray* KalimoEngineProsody::GetPauseTable() const { return Live(pauseTable_); }
GraphDistrib* KalimoEngineProsody::GetF0Distribution() const { return Live(f0Distribution_); }
GraphDistrib* KalimoEngineProsody::GetPauseDistribution() const { return Live(pauseDistribution_); }
GraphProsogram* KalimoEngineProsody::GetProsogramGraph() const { return Live(prosogramGraph_); }

// Both pages are emptied before anything is deleted, because the cells would otherwise still refer
// to the graphs being destroyed.
void KalimoEngineProsody::DeleteGraphs() {
  DisplayManager* dm = GetDisplayManager();
  EmptyPage(dm, 0);
  EmptyPage(dm, 1);
  DeleteSignalGraphs();
  DeleteResultGraphs();
}

// Expects page 0 to be emptied already. The speech and intensity graphs, which were placed through
// SetSignalRow, are unlinked while they are still alive; the melody and pause graphs are placed
// with SetGraph and go straight to deletion.
void KalimoEngineProsody::DeleteSignalGraphs() {
  if (GraphSignal* g = GetSpeechGraph()) UnlinkGraph(g);
  if (GraphSignal* g = GetIntensityGraph()) UnlinkGraph(g);
  DeleteIfLive(speechGraph_);
  DeleteIfLive(melodyGraph_);
  DeleteIfLive(intensityGraph_);
  DeleteIfLive(pauseGraph_);
}

void KalimoEngineProsody::DeleteResultGraphs() {
  DeleteIfLive(f0Table_);
  DeleteIfLive(f0Distribution_);
  DeleteIfLive(intensityTable_);
  DeleteIfLive(pauseTable_);
  DeleteIfLive(pauseDistribution_);
  DeleteIfLive(prosogramGraph_);
}

// ---- pages ----

void KalimoEngineProsody::Initialize(DisplayManager* dm) {
  // Gives the engine a first page to show before any signal is loaded; BuildSignalPage lays page 0
  // out again with kRowCount rows.
  KalimoEngine::Initialize(dm);
  if (dm != nullptr) AddPage("", 3, 1, TRUE, dm);
}

// The order matters. The channels must exist before the graphs that show them, the zone before the
// statistics that are limited to it, and the curves outside the pauses before UpdateStatistics,
// which reads them. A zone that survived or was restored is kept; otherwise one is derived from
// the pauses.
void KalimoEngineProsody::BuildPages() {
  if (speech_ != nullptr) {
    ComputeMissingChannels();
    BuildSignalPage();
    BuildResultsPage();
    if (GetZone() == nullptr) SetZoneFromPauses();
    BuildProsogramCurves();
    UpdateStatistics();
    // The statistics have just been computed, so a recomputation still waiting for idle time would
    // repeat the same work.
    recompute_.Cancel();
  }
  KalimoEngine::BuildPages();
}

// Can be called again at any time to rebuild page 0 from the current channels. It saves the zone,
// clears the old graphs, creates the new ones row by row, then puts the zone back. Without speech
// it stops at an empty page, and a channel that is null leaves its row empty.
void KalimoEngineProsody::BuildSignalPage() {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr) return;
  // Markers die with the last two-dimensional graph: a zone lost with the old graphs comes back.
  float zoneStart = 0, zoneEnd = 0;
  const bool hadZone = zone_.GetBounds(&zoneStart, &zoneEnd);
  // The text is copied now because the zone object may be destroyed with the graphs a few lines
  // below.
  const std::string zoneText = hadZone ? GetZone()->GetText() : "";
  EmptyPage(dm, 0);
  DeleteSignalGraphs();
  SetPage(0, "", kRowCount, 1, TRUE);
  LoadChannelScales();
  if (speech_ == nullptr) return;
  speechGraph_ = new GraphSignal(speech_, FALSE);
  SetSignalRow(0, kWaveRow, speechGraph_, speech_, 0,
               {FourCC("wave"), "", &scales_[kWaveRow], ScalePolicy::kGraphDefault});
  if (intensity_ != nullptr) {
    intensityGraph_ = new GraphSignal(intensity_, FALSE);
    SetSignalRow(0, kIntensityRow, intensityGraph_, intensity_, 0,
                 {FourCC("int "), "dB", &scales_[kIntensityRow], ScalePolicy::kGraphDefault});
  }
  // BuildMelodyGraph returns 0 exactly when it has created and placed a graph, so melodyGraph_ can
  // be used without a further test inside this block.
  if (f0_ != nullptr && BuildMelodyGraph() == 0) {
    int unit = 0;
    float t0 = 0, t1 = 0;
    // The melody graph is a curve graph and gets no scale from SetSignalRow. It takes over the
    // speech graph's time range so that the rows line up; OnViewRangeChanged keeps them together
    // later.
    speechGraph_->GetHorizontalScale(unit, t0, t1);
    melodyGraph_->SetHorizontalScale("ms", t0, t1);
    ChannelScale& f0Scale = scales_[kMelodyRow];
    // A limit of plus or minus FLT_MAX means that none has been set, and the channel's default
    // takes its place.
    float low = f0Scale.min > -FLT_MAX ? f0Scale.min : f0Scale.defaultMin;
    float high = f0Scale.max < FLT_MAX ? f0Scale.max : f0Scale.defaultMax;
    melodyGraph_->SetVerticalScale("Hz", low, high);
    LibRegistry* registry = GetRegistry();
    // The automatic text is also the fallback for a missing entry, so an absent registry, an
    // absent key and an explicit automatic setting all lead to the fitted top. A top chosen by the
    // user is left alone.
    const std::string maxKey = ScaleKey(f0_->GetTypeName(), true);
    if (registry == nullptr ||
        std::string(registry->GetProfileString(maxKey.c_str(), kAutoScaleText)) == kAutoScaleText) {
      // An automatic top fits the curves shown, with a tenth to spare.
      float defaultLow = 0, defaultHigh = 0;
      melodyGraph_->GetVerticalDefault(defaultLow, defaultHigh);
      // With a highest curve value of 300 Hz the top becomes 330 Hz. The first test keeps the
      // unset value FLT_MAX from overflowing when multiplied, the second refuses a top at or below
      // the bottom. The result is also stored in f0Scale, which the scale settings page edits.
      if (defaultHigh < FLT_MAX && 1.1f * defaultHigh > low) {
        f0Scale.max = 1.1f * defaultHigh;
        melodyGraph_->SetVerticalScale("Hz", low, f0Scale.max);
      }
    }
  }
  if (pauses_ != nullptr) BuildPauseGraph();
  // The zone is made again only if it really disappeared, since a second one must not replace a
  // survivor. Make takes a start and a width, hence the subtraction.
  if (hadZone && GetZone() == nullptr) zone_.Make(zoneText.c_str(), zoneStart, zoneEnd - zoneStart);
  UpdateTitles();
}

// The cell is emptied before the graph is deleted. The member is cleared in either case, so a
// pointer to a graph already destroyed elsewhere does not linger.
void KalimoEngineProsody::DropMelodyGraph() {
  if (GraphCurve* old = GetMelodyGraph()) {
    SetGraph(0, kMelodyRow, 0, nullptr, nullptr, -1, -1);
    delete old;
  }
  melodyGraph_ = nullptr;
}

void KalimoEngineProsody::DropPauseGraph() {
  if (GraphSignal* old = GetPauseGraph()) {
    SetGraph(0, kPauseRow, 0, nullptr, nullptr, -1, -1);
    delete old;
  }
  pauseGraph_ = nullptr;
}

// Returns 0 with a placed graph, or -1 with melodyGraph_ null when the F0 channel, the melody, the
// targets or the display is missing.
int KalimoEngineProsody::BuildMelodyGraph() {
  // The old graph shows channels that may be gone.
  DropMelodyGraph();
  if (f0_ == nullptr || !melody_ || !targets_) return -1;
  if (GetDisplayManager() == nullptr) return -1;
  melodyGraph_ = new GraphCurve("Melody");
  // The colour index follows the order in which the curves are added: F0 is 0, the melody 1, the
  // targets 2. Inserting a curve between them shifts the later colours.
  melodyGraph_->AddSignalPoints(f0_, prosody::HeldValuePoints(*f0_), 1, 1);
  melodyGraph_->SetCurveColor(0, kGrey);
  melodyGraph_->AddSignalPoints(melody_.get(), prosody::StepPoints(*melody_, momel_.stepMs, targets_.get()), 1, 1);
  melodyGraph_->SetCurveColor(1, kPurple);
  melodyGraph_->AddCurve("hz", "ms", targets_.get(), 3, 1);
  melodyGraph_->SetCurveColor(2, kMagenta);
  SetGraph(0, kMelodyRow, 0, melodyGraph_, nullptr, 0, -1);
  melodyGraph_->EnableSelection();
  return 0;
}

// Same contract as BuildMelodyGraph. The old graph is dropped first even if there is no channel
// left, which is how OnOptionsApply removes a graph whose channel has gone.
int KalimoEngineProsody::BuildPauseGraph() {
  DropPauseGraph();
  if (pauses_ == nullptr || GetDisplayManager() == nullptr) return -1;
  pauseGraph_ = new GraphSignal(pauses_, FALSE);
  SetGraph(0, kPauseRow, 0, pauseGraph_, nullptr, 0, -1);
  // The channel holds 0 for speech and 1 for a pause; a scale up to 2 keeps the pause level at
  // mid-height, off the upper edge.
  pauseGraph_->SetVerticalScale("", 0, 2);
  pauseGraph_->EnableSelection();
  return 0;
}

// Three rows of two cells: melody, intensity and pauses from top to bottom, with a table on the
// left and a graph on the right. Only the headings are written here; UpdateStatistics fills in the
// values.
void KalimoEngineProsody::BuildResultsPage() {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr) return;
  EmptyPage(dm, 1);
  DeleteResultGraphs();
  SetPage(1, "", 3, 2, TRUE);

  f0Table_ = new GraphArray(8, 3);
  // ComputeF0Statistics writes its values by fixed row number, 1 to 7, so these headings must keep
  // their order.
  const std::string f0Rows[] = {Text(3040), Text(3090), Text(3060), Text(3070), "Min", "Max", Text(3140)};
  for (int r = 0; r < 7; ++r) f0Table_->SetCell(r + 1, 0, "%s", f0Rows[r].c_str());
  f0Table_->SetCell(0, 1, "%s", Text(2311).c_str());
  f0Table_->SetCell(0, 2, "%s", Text(2321).c_str());
  SetGraph(1, 0, 0, f0Table_, nullptr, -1, -1);
  f0Distribution_ = new GraphDistrib();
  SetGraph(1, 0, 1, f0Distribution_, nullptr, -1, -1);

  intensityTable_ = new GraphArray(7, 2);
  intensityTable_->SetCell(0, 1, "%s", Text(16100).c_str());
  // This table has no row for the relative deviation, so Min is row 4 here but row 5 in the F0
  // table. ComputeIntensityStatistics relies on these numbers.
  const std::string intensityRows[] = {Text(3040), Text(3090), Text(3060), "Min", "Max", Text(3140)};
  for (int r = 0; r < 6; ++r) intensityTable_->SetCell(r + 1, 0, "%s", intensityRows[r].c_str());
  SetGraph(1, 1, 0, intensityTable_, nullptr, -1, -1);
  prosogramGraph_ = new GraphProsogram();
  SetGraph(1, 1, 1, prosogramGraph_, nullptr, -1, -1);

  // The columns after the headings hold pauses, speech and their total, in the order
  // ComputePauseStatistics fills them.
  pauseTable_ = new GraphArray(5, 4);
  pauseTable_->SetCell(0, 1, "%s", Text(16402).c_str());
  pauseTable_->SetCell(0, 2, "%s", Text(16404).c_str());
  pauseTable_->SetCell(0, 3, "%s", Text(3110).c_str());
  // The percent row's text is a printf pattern ("%%"): it goes through one format pass.
  pauseTable_->SetCell(1, 0, "%s", Text(16401).c_str());
  const std::string percent = Text(16412);
  pauseTable_->SetCell(2, 0, percent.c_str(), 0);
  pauseTable_->SetCell(3, 0, "%s", Text(16414).c_str());
  pauseTable_->SetCell(4, 0, "%s", Text(16416).c_str());
  SetGraph(1, 2, 0, pauseTable_, nullptr, -1, -1);
  pauseDistribution_ = new GraphDistrib();
  // The same 5 s axis that ComputePauseStatistics falls back to when the zone has no pause.
  pauseDistribution_->SetHorizontalScale("ms ", 0, 5000);
  SetGraph(1, 2, 1, pauseDistribution_, nullptr, -1, -1);
  UpdateTitles();
}

// ---- titles and readout ----

void KalimoEngineProsody::UpdateTitles() {
  DisplayManager* dm = GetDisplayManager();
  // BuildSignalPage calls this before the results page is necessarily there. The test skips the
  // labels until both pages have their rows, and the call at the end of BuildResultsPage then sets
  // them.
  if (dm != nullptr && dm->GetPageCount() > 1 && dm->GetRowCount(0) >= kRowCount && dm->GetRowCount(1) >= 3) {
    SetRowLabel(0, kWaveRow, "%s", Text(2101).c_str());
    SetRowLabel(0, kMelodyRow, "%s", Text(2121).c_str());
    std::string intensity = Text(2103);
    if (intensity_ != nullptr && intensity_->IsIntensityUncalibrated()) intensity += " " + Text(2318);
    SetRowLabel(0, kIntensityRow, "%s", intensity.c_str());
    SetRowLabel(0, kPauseRow, "%s", Text(2118).c_str());
    const std::string melody = Text(2121), pause = Text(16402);
    SetLabel(1, 0, 0, "%s", melody.c_str());
    SetLabel(1, 0, 1, "%s", melody.c_str());
    SetLabel(1, 1, 0, "%s", Text(2103).c_str());
    SetLabel(1, 1, 1, "%s", Text(16101).c_str());
    SetLabel(1, 2, 0, "%s", pause.c_str());
    SetLabel(1, 2, 1, "%s", pause.c_str());
  }
  KalimoEngine::UpdateTitles();
}

// Lists a row for each channel that exists and lets ShowReadout write the values at the cursor.
// The melody row reads the melody curve and not the F0 channel drawn beneath it.
void KalimoEngineProsody::UpdateReadout() {
  GraphCursor* cursor = GetMeasureCursor();
  if (cursor == nullptr || GetDisplayManager() == nullptr) return;
  std::vector<ReadoutRow> rows;
  if (speech_ != nullptr) rows.push_back({kWaveRow, FourCC("wave"), speech_, Text(2101)});
  if (intensity_ != nullptr) rows.push_back({kIntensityRow, FourCC("int "), intensity_, Text(2103)});
  if (melody_) rows.push_back({kMelodyRow, FourCC("f0  "), melody_.get(), Text(2121)});
  ShowReadout(cursor, 0, rows, noteNames_.get());
  if (pauses_ != nullptr) {
    // The pause row shows a state instead of a number, so its label is written directly: one text
    // when the channel reads exactly 1 at the cursor, another for any other value.
    const bool detected = pauses_->GetValueAtTime(cursor->GetX()) == 1.0f;
    const std::string text = Text(2118) + " " + Text(detected ? 16050 : 16052);
    SetRowLabel(0, kPauseRow, "%s", text.c_str());
  }
}

void KalimoEngineProsody::OnMeasures() {
  KalimoEngine::OnMeasures();
  // The cursor is looked up after the base call, so the readout follows the state that call leaves
  // behind.
  if (GetMeasureCursor() != nullptr) UpdateReadout();
}

int KalimoEngineProsody::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  if (on) UpdateReadout();
  return 1;
}

// Moving the zone makes it a manual one and requests new statistics, which OnIdle computes later
// so that dragging stays fluid. Moving the measure cursor refreshes the readout at once and leaves
// the document unmodified.
int KalimoEngineProsody::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  if (marker != nullptr && marker == GetZone()) {
    StampRecomputation();
    zone_.SetAutomatic(false);
    SetModified(1);
  } else if (marker != nullptr && marker == GetMeasureCursor()) {
    UpdateReadout();
  }
  return 1;
}

int KalimoEngineProsody::OnViewRangeChanged(float start, float end) {
  KalimoEngine::OnViewRangeChanged(start, end);
  // A start of -FLT_MAX stands for no defined range and must not reach the melody graph's scale.
  if (speech_ != nullptr && start > -FLT_MAX) {
    if (GraphCurve* melody = GetMelodyGraph()) melody->SetHorizontalScale("ms", start, end);
  }
  return 1;
}

// Runs the recomputation requested by StampRecomputation. TakeDue consumes the request, so the
// statistics are computed once for each request that falls due; while one is pending but not yet
// due, the result 1 keeps idle processing going.
int KalimoEngineProsody::OnIdle() {
  const int more = KalimoEngine::OnIdle();
  if (recompute_.TakeDue()) {
    UpdateStatistics();
    return more;
  }
  return recompute_.IsPending() ? 1 : more;
}

// ---- analysis zone ----

void KalimoEngineProsody::SetZoneFromPauses() {
  // From the first to the last sample of speech, the recording's ends included when the voice
  // is already there at the first sample or still there at the last one; a recording with no
  // speech to bound (all pause, or no pause channel) is measured whole.
  const float duration = speech_ != nullptr ? speech_->GetDuration() : 0;
  float a = 0, b = duration;
  if (pauses_ != nullptr && pauses_->GetSampleCount() > 0) {
    const unsigned n = pauses_->GetSampleCount();
    unsigned i = 0;
    while (i + 1 < n && pauses_->GetValue(i) > 0) ++i;
    unsigned j = n - 1;
    while (j > 0 && pauses_->GetValue(j) > 0) --j;
    // With samples 1 1 0 0 1 1 the loops stop at i = 2 and j = 3, and the zone runs between the
    // times of those two samples. If all samples are pauses, i ends at the last and j at 0, so the
    // whole recording is taken; a single speech sample gives i equal to j and has the same effect.
    if (i < j) {
      a = pauses_->IndexToMs(i);
      // If the last sample is speech, its own time would cut the zone short of the end, so the
      // longer of the two durations is used.
      b = j + 1 == n ? std::max(duration, pauses_->GetDuration()) : pauses_->IndexToMs(j);
    } else {
      b = std::max(duration, pauses_->GetDuration());
    }
  }
  // The old zone goes first. With a zero duration no new one is made, and GetZone then returns
  // null, which UpdateStatistics handles by clearing the tables.
  zone_.Delete();
  if (a < b) zone_.Make("", a, b - a);
  zone_.SetAutomatic(true);
}

// Handler of the automatic zone command, reached through OnProgramCommand. The statistics are only
// requested here and follow in OnIdle.
void KalimoEngineProsody::OnCommand5200() {
  SetZoneFromPauses();
  StampRecomputation();
  SetModified(1);
}

int KalimoEngineProsody::OnManualZone() {
  if (!KalimoEngine::OnManualZone()) return 0;
  zone_.SetAutomatic(false);
  float start = 0, end = 0;
  // The negated comparison refuses an empty or reversed selection.
  if (Graph2D::GetSelection(start, end) == nullptr || !(start < end)) return 0;
  const float duration = speech_ != nullptr ? speech_->GetDuration() : 0;
  // MakeWithin receives the recording's duration along with the selection. If it yields no zone,
  // nothing is stamped and the document is not marked as modified.
  if (zone_.MakeWithin(Text(3205).c_str(), start, end - start, duration) == nullptr) return 0;
  StampRecomputation();
  SetModified(1);
  return 1;
}

// ---- commands ----

void KalimoEngineProsody::AddViewMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdPage1, Text(4940).c_str());
    menu->AppendMenu(MF_STRING, kCmdPage2, Text(4941).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngine::AddViewMenuItems(menu);
}

void KalimoEngineProsody::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdAutomaticZone, Text(4931).c_str());
    menu->AppendMenu(MF_STRING, kCmdManualZone, Text(4934).c_str());
  }
  KalimoEngine::AddActionMenuItems(menu);
}

// The manual zone is offered only while there is a selection to make it from, and the automatic
// one only when the zone is not already automatic.
int KalimoEngineProsody::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                             DisplayManager* dm) {
  if (menu != nullptr && page == 0) {
    float start = 0, end = 0;
    if (Graph2D::GetSelection(start, end) != nullptr) menu->AppendMenu(MF_STRING, kCmdManualZone, Text(4934).c_str());
    if (!zone_.IsAutomatic()) menu->AppendMenu(MF_STRING, kCmdAutomaticZone, Text(4931).c_str());
  }
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}

void KalimoEngineProsody::OnProgramCommand(int index) {
  // The index counts from kCmdProgramFirst, so the command identifier is shifted by the same base
  // before comparing.
  if (index == static_cast<int>(kCmdAutomaticZone - kCmdProgramFirst)) {
    OnCommand5200();
    return;
  }
  KalimoEngine::OnProgramCommand(index);
}

void KalimoEngineProsody::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  // The range tests depend on the numbering of the command identifiers: one inserted inside a
  // range is disabled without speech too. Commands not listed are left to the base class.
  const bool needsSpeech = id == kCmdPlayback || (id >= kCmdZoomIn && id <= kCmdMoveDown) ||
                           (id >= kCmdScaleIn && id <= kCmdFullScale) || id == kCmdInformation ||
                           id == kCmdMeasures || id == kCmdAutomaticZone || id == kCmdManualZone ||
                           id == kCmdFileNew || id == kCmdFileSave || id == kCmdFileSaveAs || id == kCmdPrint ||
                           id == kCmdPrintPreview;
  if (needsSpeech) state->Enable(speech_ != nullptr ? TRUE : FALSE);
  else KalimoEngine::OnUpdateCommandUI(state);
}

void KalimoEngineProsody::OnRecord() { LaunchRecorder("wave f0 int /amdf", 0); }

void KalimoEngineProsody::OnPlayback() {
  // A selected zone takes precedence; the general playback runs only if the zone did not play.
  if (zone_.PlayIfSelected(*this, speech_)) return;
  KalimoEngine::OnPlayback();
}

// ---- settings sheets ----

void KalimoEngineProsody::DeleteSheetPages() {
  // The engine owns the pages while the sheet receives plain pointers. They are therefore released
  // when a sheet has closed, or just before a new set is built, and not while a sheet still shows
  // them.
  scalePages_.clear();
  f0Page_.reset();
  pausePage_.reset();
}

int KalimoEngineProsody::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  DeleteSheetPages();
  if (page == 0) {
    // Cleared before the page is created, so that OnPropertiesApply learns whether the F0 page was
    // shown in this sheet and not in an earlier one.
    f0PageShown_ = 0;
    if (row == kMelodyRow) {
      f0Page_ = std::make_unique<CKalimoDlgSettingsF0detection>(&f0Settings_, &f0SettingsChanged_, &f0PageShown_);
      if (sheet != nullptr) sheet->AddPage(f0Page_.get());
    } else if (row == kPauseRow) {
      pausePage_ = std::make_unique<CDlgPropPause>(&pauseSettings_, GetSpeechRate());
      if (sheet != nullptr) sheet->AddPage(pausePage_.get());
    }
  }
  return KalimoEngine::AddPropertyPages(sheet, page, row, column);
}

int KalimoEngineProsody::OnPropertiesClosed(int result, int page, int row, int column) {
  // The pages can go before the settings are applied, because they were given the addresses of the
  // engine's own settings and the apply reads those.
  DeleteSheetPages();
  // A cancelled sheet changes nothing: the apply below raises the F0 flag by itself.
  if (result == 1) OnPropertiesApply(page, row, column);
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEngineProsody::OnPropertiesApply(int page, int row, int column) {
  // F0 values loaded from a file do not come from the current settings. Confirming a sheet whose
  // F0 page was shown therefore forces a computation even if no setting was changed;
  // OnOptionsApply then clears f0FromFile_, so it happens once.
  if (f0PageShown_ && f0FromFile_) f0SettingsChanged_ = 1;
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEngineProsody::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  DeleteSheetPages();
  pausePage_ = std::make_unique<CDlgPropPause>(&pauseSettings_, GetSpeechRate());
  if (sheet != nullptr) sheet->AddPage(pausePage_.get());
  scalePages_ = AddChannelScalePages(sheet, {{GetSpeechGraph(), &scales_[kWaveRow], 2101},
                                             {GetMelodyGraph(), &scales_[kMelodyRow], 2102},
                                             {GetIntensityGraph(), &scales_[kIntensityRow], 2103}});
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEngineProsody::OnOptionsClosed(int result) {
  DeleteSheetPages();
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

// Shared by both sheets. Each flag is cleared before its work, so a repeated apply without new
// changes costs nothing. The curves outside the pauses are rebuilt at once, while the statistics
// wait for OnIdle.
int KalimoEngineProsody::OnOptionsApply() {
  if (f0SettingsChanged_) {
    f0SettingsChanged_ = 0;
    f0FromFile_ = 0;
    computeF0_ = computeMelody_ = true;
    ComputeF0AndMelody(1);
    BuildProsogramCurves();
    StampRecomputation();
    SetModified(1);
  }
  if (pauseSettings_.changed) {
    pauseSettings_.changed = 0;
    DetectPauses();
    // The statistics object was built on the previous pause channel, so it is replaced after
    // DetectPauses, and stays null if there is no channel.
    pauseStatistics_.reset();
    if (pauses_ != nullptr) pauseStatistics_ = std::make_unique<cPauseStatistics>(pauses_);
    // Rebuilt, or dropped with a channel that is gone.
    BuildPauseGraph();
    // The new pauses change which moments count as speech, so the F0 and intensity points must be
    // collected again even if neither channel changed.
    BuildProsogramCurves();
    StampRecomputation();
    SetModified(1);
  }
  return KalimoEngine::OnOptionsApply();
}
