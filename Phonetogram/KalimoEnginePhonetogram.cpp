/*
 * Runs a live voice range session: it starts the recorder, turns the values it posts into smoothed
 * pitch and level points, and feeds them to the profile graph. OnRealtimeValue joins an F0 with an
 * intensity, and AddMedianPoint filters the pairs before the graph sees them. OnIdle refreshes the
 * read-outs and switches the recorder's register as the target moves. Documents take another path:
 * LoadDocument collects points, BuildPages replays them and StoreDocument reads the cells back.
 * The graphs and the marker exist only after Initialize and can vanish early, so methods reach
 * them through checked getters that may return null.
 */
#include "KalimoEnginePhonetogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CCmdUI.h"
#include "CMenu.h"
#include "Clock.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "DlgPropPhonetogram.h"
#include "DspSignalSynthesis.h"
#include "DspUnitConv.h"
#include "GraphLabelledCursor.h"
#include "GraphVUMeter.h"
#include "KalimoDlgPropertySheet.h"
#include "LibRegistry.h"
#include "PhonetogramDocument.h"
#include "UserMessage.h"

using namespace torvi::engine;

namespace {

constexpr int kRangesFormat = 16001;
constexpr int kNoSelection = 4520;
constexpr float kMeterWidth = 0.03f;

// A missing sheet or page is skipped silently, so the callers can pass on whatever they were
// given.
void AddToSheet(CDlgKalimoPropertySheet* sheet, CPropertyPage* page) {
  if (sheet != nullptr && page != nullptr) sheet->AddPage(page);
}

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEnginePhonetogram(); }

KalimoEnginePhonetogram::KalimoEnginePhonetogram() : KalimoEngine("Kalimo", 1) {
  SetDocType("KAN", LoadText(16000).c_str());
  // The program plays notes but declares no speech channel: its playback server is started here.
  LaunchHearServer();
  const std::string title = LoadText(128);
  // Only the first line of the text is the name; with no line break, find gives npos and substr
  // keeps the whole text.
  docTypeName_ = title.substr(0, title.find('\n'));
  ReadSettings();
  // The note style has to be settled before the converter below and, later, the graph are built
  // with it.
  noteStyle_ = LoadText(4350) == "DOREMIFA" ? 1 : 0;
  noteNames_ = std::make_unique<cUnitConverter>(phonetogram::kUnitHz, phonetogram::kUnitSemitones, noteStyle_);
  SetProgramKeyTable(kKeyTable, {{'C', false, kCmdCalibrateIntensity},
                                 {'D', false, kCmdDirectedMode},
                                 {'F', false, kCmdFreeMode},
                                 {'O', false, kCmdOptions},
                                 {'P', false, kCmdPlayNote},
                                 {'R', false, kCmdStartRecording},
                                 {0x2E, false, kCmdCutFrequencies},  // Delete
                                 {kVkEscape, false, kCmdStopRecording}});
  SetKeyTable(kKeyTable);
  SetToolBar({kCmdFileNew, kCmdStartRecording, kCmdStopRecording, kCmdFileOpen, kCmdFileSave, kCmdInformation, 0,
              kCmdCutFrequencies, 0, kCmdDirectedMode, kCmdFreeMode, kCmdCalibrateIntensity, kCmdPlayNote, 0, kCmdPrint,
              kCmdAbout});
}

// The session ends first, while the graph is still there to have its trail reset. Inside a
// destructor the virtual call resolves to this class's own OnStopRecording.
KalimoEnginePhonetogram::~KalimoEnginePhonetogram() {
  if (sessionRunning_) OnStopRecording();
  FreeStoredPoints();
  settingsPage_.reset();
  DeleteGraphs();
}

// Without a registry the settings keep the values they already have.
void KalimoEnginePhonetogram::ReadSettings() {
  LibRegistry* r = GetRegistry();
  if (r == nullptr) return;
  ReadProfileFields(*r, settings_, phonetogram::kDisplayFields);
  // A hand-edited profile may hold anything: the trail keeps to the settings page's range.
  settings_.trail = std::clamp(settings_.trail, 0, phonetogram::kLongestTrailSetting);
  settings_.grainDb = r->GetProfileInt("GraindB", 1);
  settings_.grainSemiTone = r->GetProfileInt("GrainSemiTone", 1);
}

// ---- graphs and pages ----

GraphPhonetogram* KalimoEnginePhonetogram::GetGraph() const {
  // The registry is asked about the bare address before the object is touched, since graph_ may
  // point to a deleted graph. The serial then tells this graph from a later one allocated at the
  // same address.
  if (graph_ == nullptr || !Graph::IsRegistered(graph_) || graph_->GetSerial() != graphSerial_) return nullptr;
  return graph_;
}

GraphVUMeter* KalimoEnginePhonetogram::GetLevelMeter() const {
  return meter_ != nullptr && Graph::IsRegistered(meter_) ? meter_ : nullptr;
}

// The serial goes along with the pointer, so a dead marker is recognised without reading through
// it.
GraphLabelledCursor* KalimoEnginePhonetogram::GetMarker() const {
  return marker_ != nullptr && Graph2D::IsMarkerAlive(marker_, markerSerial_) ? marker_ : nullptr;
}

// The base is initialised on each call, but the page is built once: a graph that is still alive
// makes a further call stop here.
void KalimoEnginePhonetogram::Initialize(DisplayManager* dm) {
  KalimoEngine::Initialize(dm);
  if (dm == nullptr || GetGraph() != nullptr) return;
  pagesManager_ = dm;
  SetPage(0, "", 1, 2, TRUE, dm);
  SetLabel(0, 0, 0, "%s", docTypeName_.c_str());
  graph_ = new GraphPhonetogram(this, noteStyle_, settings_.piano, settings_.unit == 1 ? 1 : 0, kFirstTrailLength);
  graphSerial_ = graph_->GetSerial();
  graph_->SetFree(free_);
  SetGraph(0, 0, 0, graph_, nullptr, -1.0f, -1.0f, dm);
  // The meter sits in column 1 beside the profile in column 0; DeleteGraphs relies on the same two
  // positions.
  meter_ = new GraphVUMeter(0);
  SetGraph(0, 0, 1, meter_, nullptr, -1.0f, kMeterWidth, dm);
  SetLabel(0, 0, 1, "VU");
  graph_->EnableSelection();
  marker_ = new GraphLabelledCursor("220", kFirstTargetHz, "Hz");
  markerSerial_ = marker_->GetSerial();
  graph_->SetTarget(static_cast<int>(RoundToSemitone(kFirstTargetHz)));
}

int KalimoEnginePhonetogram::DetachDisplayManager(DisplayManager* dm) {
  // The graphs live in this manager's page: they go with it.
  if (dm != nullptr && dm == pagesManager_) {
    // DeleteGraphs needs the manager to empty its cells, so the pointer is cleared only
    // afterwards, and the base detaches last.
    DeleteGraphs();
    pagesManager_ = nullptr;
  }
  return KalimoEngine::DetachDisplayManager(dm);
}

// The checked getters keep an object that has already died from being deleted a second time. The
// marker goes first because markers die with the last two-dimensional graph. All pointers end as
// null, so a repeated call finds nothing to do.
void KalimoEnginePhonetogram::DeleteGraphs() {
  DisplayManager* dm = pagesManager_;
  // Empties a page cell before its graph is deleted, so the page keeps no dangling pointer. A cell
  // that meanwhile shows another graph is left alone.
  auto clearCell = [dm](int column, Graph* graph) {
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetGraph(0, 0, column) == graph)
      dm->SetGraph(0, 0, column, nullptr, FALSE);
  };
  if (GraphLabelledCursor* marker = GetMarker()) delete marker;
  marker_ = nullptr;
  if (GraphVUMeter* meter = GetLevelMeter()) {
    clearCell(1, meter);
    delete meter;
  }
  meter_ = nullptr;
  if (GraphPhonetogram* graph = GetGraph()) {
    clearCell(0, graph);
    delete graph;
  }
  graph_ = nullptr;
}

void KalimoEnginePhonetogram::BuildPages() {
  KalimoEngine::BuildPages();
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr) return;
  // LoadDocument stored two points for a frequency, its minimum and its maximum, so replaying both
  // restores the cell's whole span.
  for (const StoredPoint& p : storedPoints_) graph->AddPoint(p.frequency, p.level);
  graph->Invalidate(Graph::kRedrawAll);
}

void KalimoEnginePhonetogram::ApplySettingsToGraph() {
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr) return;
  graph->SetNoteNames(settings_.unit == 1 ? 1 : 0);
  graph->SetPiano(settings_.piano);
  // The graph's trail is two longer than the setting: 0 gives 2, and 5, if the range allows it,
  // gives 7, the same as kFirstTrailLength.
  graph->SetTrailLength(std::clamp(settings_.trail, 0, phonetogram::kLongestTrailSetting) + 2);
}

// ---- menus and commands ----

void KalimoEnginePhonetogram::GetMenuFlags(DWORD* out) {
  KalimoEngine::GetMenuFlags(out);
  // This replaces the flags the base has just written instead of adding to them, so it must follow
  // the base call.
  if (out != nullptr) *out = kMenuFile | kMenuEdit | kMenuView | kMenuAction | kMenuTools | kMenuAbout;
}

// The program's own items are appended before the base adds its items, which puts them higher in
// the menu.
void KalimoEnginePhonetogram::AddFileMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdStartRecording, LoadText(4911).c_str());
    menu->AppendMenu(MF_STRING, kCmdStopRecording, LoadText(4913).c_str());
  }
  KalimoEngine::AddFileMenuItems(menu);
}

void KalimoEnginePhonetogram::AddEditMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, kCmdCutFrequencies, LoadText(17005).c_str());
  }
  KalimoEngine::AddEditMenuItems(menu);
}

void KalimoEnginePhonetogram::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdDirectedMode, LoadText(17006).c_str());
    menu->AppendMenu(MF_STRING, kCmdFreeMode, LoadText(17007).c_str());
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, kCmdCalibrateIntensity, LoadText(4920).c_str());
    menu->AppendMenu(MF_STRING, kCmdPlayNote, LoadText(17002).c_str());
  }
  KalimoEngine::AddActionMenuItems(menu);
}

int KalimoEnginePhonetogram::AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y,
                                                 DisplayManager* dm) {
  if (menu != nullptr && page == 0) {
    menu->AppendMenu(MF_STRING, kCmdPlayNote, LoadText(17002).c_str());
    // Only the one of the two recording items that can act now is offered.
    if (sessionRunning_) {
      menu->AppendMenu(MF_STRING, kCmdStopRecording, LoadText(4913).c_str());
    } else {
      menu->AppendMenu(MF_STRING, kCmdStartRecording, LoadText(4911).c_str());
    }
    float start = 0, end = 0;
    // A selection in any two-dimensional graph brings up the item; OnCommand5203 later checks that
    // it belongs to the profile.
    if (Graph2D::GetSelection(start, end) != nullptr)
      menu->AppendMenu(MF_STRING, kCmdCutFrequencies, LoadText(17005).c_str());
  }
  return KalimoEngine::AddContextMenuItems(menu, page, row, column, x, y, dm);
}

int KalimoEnginePhonetogram::OnJoystickButton(int, int) {
  // Its buttons would run program commands 5200, 5201 and 5206, which this program has not.
  return 1;
}

void KalimoEnginePhonetogram::OnProgramCommand(int index) {
  // The index counts from the first program command, 5200, so index 2 becomes 5202 and plays the
  // note. Indexes without a case go to the base.
  switch (kCmdProgramFirst + static_cast<UINT>(index)) {
    case kCmdPlayNote: OnCommand5202(); return;
    case kCmdCutFrequencies: OnCommand5203(); return;
    case kCmdDirectedMode: OnCommand5204(); return;
    case kCmdFreeMode: OnCommand5205(); return;
    default: KalimoEngine::OnProgramCommand(index); return;
  }
}

// The two mode items read the same free_ flag in opposite senses, so exactly one of them is
// ticked.
void KalimoEnginePhonetogram::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  switch (state->m_nID) {
    case kCmdDirectedMode:
      state->Enable(TRUE);
      state->SetCheck(free_ == 0 ? 1 : 0);
      return;
    case kCmdFreeMode:
      state->Enable(TRUE);
      state->SetCheck(free_ != 0 ? 1 : 0);
      return;
    case kCmdStartRecording:
      state->Enable(sessionRunning_ ? FALSE : TRUE);
      state->SetCheck(sessionRunning_ ? 1 : 0);
      return;
    case kCmdStopRecording:
      // Stop is an action, never a state: nothing to tick, whether a session runs or not.
      state->Enable(sessionRunning_ ? TRUE : FALSE);
      state->SetCheck(0);
      return;
    case kCmdCalibrateIntensity:
      state->Enable(sessionRunning_ ? TRUE : FALSE);
      state->SetCheck(calibrating_ != 0 ? 1 : 0);
      return;
    default: KalimoEngine::OnUpdateCommandUI(state); return;
  }
}

void KalimoEnginePhonetogram::OnCommand5203() {
  float start = 0, end = 0;
  Graph2D* selected = Graph2D::GetSelection(start, end);
  GraphPhonetogram* graph = GetGraph();
  // With nothing selected the user gets a message; a selection in some other graph is ignored
  // without one.
  if (selected == nullptr) {
    torvi::ShowUserMessage(LoadText(kNoSelection), docTypeName_, torvi::MB_OK);
    return;
  }
  // NaN has to be turned away here, because clamp would let it through and converting it to int is
  // undefined.
  if (graph == nullptr || selected != graph || std::isnan(start) || std::isnan(end)) return;
  // The band's ends are frequencies: kept within the cells before they become whole Hz.
  const float lowest = static_cast<float>(phonetogram::kFirstKeyFrequency);
  const float highest = static_cast<float>(GraphPhonetogram::kCellCount);
  graph->ClearCells(static_cast<int>(std::clamp(start, lowest, highest)), static_cast<int>(std::clamp(end, lowest, highest)));
  SetModified(1);
}

void KalimoEnginePhonetogram::OnCommand5204() {
  // The mode is kept in free_ as well as in the graph, so a choice made before the graph exists is
  // handed over by Initialize.
  free_ = 0;
  if (GraphPhonetogram* graph = GetGraph()) graph->SetFree(0);
}

void KalimoEnginePhonetogram::OnCommand5205() {
  free_ = 1;
  if (GraphPhonetogram* graph = GetGraph()) graph->SetFree(1);
}

// ---- the real-time session ----

void KalimoEnginePhonetogram::OnStartRecording() {
  // A second start during a session would launch another recorder, so it is ignored.
  if (sessionRunning_) return;
  // A recorder that could not be started has already been reported: no session then.
  if (!LaunchRecorder(kRecorderArguments, 1)) return;
  sessionRunning_ = true;
  // OnIdle measures the register delay from this moment.
  sessionStart_ = torvi::TickCountMs();
  // A new recorder starts in a register of its own: the register follows the target again, asked
  // at once when the recorder's first value shows it is listening.
  registerSent_ = 0;
  registerDue_ = true;
  ForgetBatch();
  SetModified(1);
}

// Undoes what the session set up: the trail, the calibration tick, a register request still due
// and a half-received batch. registerSent_ is left alone, since the next start resets it. A
// repeated stop returns at once.
void KalimoEnginePhonetogram::OnStopRecording() {
  if (!sessionRunning_) return;
  EndRecorderSession();
  if (GraphPhonetogram* graph = GetGraph()) graph->ResetTrail();
  sessionRunning_ = false;
  sessionStart_ = 0;
  calibrating_ = 0;
  registerDue_ = false;
  ForgetBatch();
}

void KalimoEnginePhonetogram::OnCalibrateIntensity() {
  // Its key reaches here whatever the menu shows: without a recorder no one would end it.
  if (!sessionRunning_) return;
  // The flag only drives the menu tick. It falls when the calibration reports its end or when the
  // session stops.
  calibrating_ = 1;
  SendRecorderHardwareSetting(FourCC("f0  "), kCalibrateOption);
}

int KalimoEnginePhonetogram::OnIntensityCalibrationEnded() {
  calibrating_ = 0;
  return KalimoEngine::OnIntensityCalibrationEnded();
}

// Sends the register whatever was sent before, unlike OnIdle, which sends only on a change. A
// target of 499 Hz asks for the high register and 500 Hz for the soprano one. registerSent_ is 1
// after the high register; 0 means soprano, or nothing sent yet in this session.
void KalimoEnginePhonetogram::AskTargetRegister() {
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr) return;
  if (graph->GetTarget() < kSopranoFromHz) {
    SendRecorderHardwareSetting(FourCC("f0  "), kHighRegister);
    registerSent_ = 1;
  } else {
    SendRecorderHardwareSetting(FourCC("f0  "), kSopranoRegister);
    registerSent_ = 0;
  }
}

// Only the waiting flags fall. lastIntensity_ survives and still serves as the level for an F0
// that comes without one of its own.
void KalimoEnginePhonetogram::ForgetBatch() {
  f0Waiting_ = false;
  levelWaiting_ = false;
}

// The recorders post a batch's values in their own order: the board its intensity before its F0,
// the sound card its F0 before its intensity. Either way an F0 is paired with the intensity of its
// own batch; the peak, first or last of every batch, settles what a batch left unpaired.
int KalimoEnginePhonetogram::OnRealtimeValue(FOURCC code, float value) {
  // This comes before the muting test, so even a value that is about to be dropped proves the
  // recorder is listening. Clearing the flag makes it a single request per session.
  if (registerDue_ && sessionRunning_) {
    registerDue_ = false;
    AskTargetRegister();
  }
  // Zero means no note is muting the values. While one is, they are reported as handled but not
  // used, so the note does not enter the profile.
  if (ignoreUntil_ != 0) {
    if (torvi::TickCountMs() < ignoreUntil_) return 1;
    ignoreUntil_ = 0;
  }
  // Both orders give the same pair. With int 60 then f0 220, the 60 waits and is paired when the
  // F0 comes; with f0 220 then int 60, the 220 waits and is paired here. Each ends in
  // AddMedianPoint(60, 220).
  if (code == FourCC("int ")) {
    lastIntensity_ = value;
    levelWaiting_ = !f0Waiting_;
    if (f0Waiting_) {
      f0Waiting_ = false;
      AddMedianPoint(value, waitingF0_);
    }
  } else if (code == FourCC("f0  ")) {
    if (levelWaiting_) {
      levelWaiting_ = false;
      AddMedianPoint(lastIntensity_, value);
    } else {
      // Two F0s without an intensity between them: the recorder measures none.
      if (f0Waiting_) AddMedianPoint(lastIntensity_, waitingF0_);
      // The new F0 now waits in its turn; the one it replaces has just been added with the last
      // known intensity.
      waitingF0_ = value;
      f0Waiting_ = true;
    }
  } else if (code == FourCC("wave")) {
    // An F0 still waiting at the peak is added with the last known intensity, while an intensity
    // waiting for an F0 is simply given up.
    if (f0Waiting_) AddMedianPoint(lastIntensity_, waitingF0_);
    ForgetBatch();
    if (GraphVUMeter* meter = GetLevelMeter()) {
      // The peak is limited to the range of a short before the cast, which would be undefined
      // outside it; a value that is not finite shows as silence.
      const float peak = std::isfinite(value) ? std::clamp(value, -32768.0f, 32767.0f) : 0.0f;
      meter->SetLevel(static_cast<short>(peak));
    }
  }
  return 1;
}

void KalimoEnginePhonetogram::AddMedianPoint(float intensity, float f0) {
  // The first seven pairs only fill the window and draw nothing; the eighth is the first that can
  // give a point.
  if (medianCount_ < kMedianLength) {
    median_[static_cast<std::size_t>(medianCount_++)] = {intensity, f0};
    return;
  }
  GraphPhonetogram* graph = GetGraph();
  // An F0 of 0 is an unvoiced moment: the window is emptied and the trail broken, so pitches from
  // before and after a pause are not mixed. Seven new pairs must then fill the window before
  // points appear again.
  if (f0 == 0) {
    medianCount_ = 0;
    if (graph != nullptr) graph->AddTrailPoint(0, 0);
    return;
  }
  // The oldest pair drops out at the front and the new one enters at the back, keeping the window
  // in order of arrival. Sorting is done on a copy so that this order survives.
  std::move(median_.begin() + 1, median_.end(), median_.begin());
  median_.back() = {intensity, f0};
  // Stable: among equal F0s the middle pair, and so its intensity, is always the same one.
  std::array<MedianPair, kMedianLength> sorted = median_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const MedianPair& a, const MedianPair& b) { return a.f0 < b.f0; });
  // With seven pairs this is index 3. F0s of 218, 220, 221, 220, 440, 219 and 220 sort to 218,
  // 219, 220, 220, 220, 221, 440, so 220 is taken and the stray 440 has no effect. The intensity
  // used is the one paired with that F0, not a median of its own.
  const MedianPair& middle = sorted[kMedianLength / 2];
  // A median that is not a voiced F0 (zeros still in the window) has no semitone.
  const float frequency = RoundToSemitone(middle.f0);
  if (!(frequency > 0) || !std::isfinite(middle.intensity)) return;
  // The limits keep the conversion to int below defined. That conversion cuts the level to whole
  // units, so 63.8 counts as 63.
  const float level = std::clamp(middle.intensity, -1.0e6f, 1.0e6f);
  if (graph != nullptr) graph->AddTrailPoint(frequency, static_cast<float>(static_cast<int>(level)));
  if (!IsModified()) SetModified(1);
}

float KalimoEnginePhonetogram::RoundToSemitone(float frequency) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // 0.
  if (!(frequency > 0) || !std::isfinite(frequency)) return 0;
  cUnitConverter converter(phonetogram::kUnitHz, phonetogram::kUnitSemitones, 0);
  const float semitones = converter.Convert(frequency);
  if (!std::isfinite(semitones)) return 0;
  // Adding a half and truncating picks the nearest semitone: 225 Hz lies at about 33.39 and
  // becomes 33, close to 220 Hz, while 227 Hz lies at about 33.54 and becomes 34, close to 233 Hz.
  const float whole = static_cast<float>(static_cast<long>(semitones + 0.5f));
  return converter.ConvertBack(whole);
}

// ---- idle ----

std::string KalimoEnginePhonetogram::MarkerText(float frequency) {
  float low = 0, high = 0;
  // The frequency is cut to whole Hz for the text. Limiting it first keeps the cast defined, and a
  // value that is not finite becomes 0.
  const int f = std::isfinite(frequency) ? static_cast<int>(std::clamp(frequency, -1.0e6f, 1.0e6f)) : 0;
  // Only the cell lookup is held to existing cells; the text still shows f itself. Without a graph
  // both levels stay 0.
  if (GraphPhonetogram* graph = GetGraph()) graph->GetCell(std::clamp(f, 1, GraphPhonetogram::kHighestCell), &low, &high);
  char text[128];
  std::snprintf(text, sizeof text, "%d Hz (%s) [%.1f,%.1f] dB", f, noteNames_->GetNoteName(static_cast<float>(f)),
                static_cast<double>(low), static_cast<double>(high));
  return text;
}

void KalimoEnginePhonetogram::ShowRanges() {
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr) return;
  float lowF = 0, highF = 0, lowL = 0, highL = 0;
  graph->GetProfileRanges(&lowF, &highF, &lowL, &highL);
  // Width of the profile in semitones, twelve for each doubling: 110 to 440 Hz gives 24. An empty
  // range gives 0 instead of dividing by zero or taking the logarithm of zero.
  const double span = lowF > 0 && highF > 0 ? 12.0 * std::log10(static_cast<double>(highF) / lowF) / std::log10(2.0) : 0.0;
  char text[256];
  // The format comes from the text table and must take five floating-point values in this order:
  // lowest and highest frequency, span, lowest and highest level.
  std::snprintf(text, sizeof text, LoadText(kRangesFormat).c_str(), static_cast<double>(lowF),
                static_cast<double>(highF), span, static_cast<double>(lowL), static_cast<double>(highL));
  // The finished text goes through a plain %s, so a percent sign in it is not read as a format
  // again.
  if (pagesManager_ != nullptr) SetRowLabel(0, 0, "%s", text);
  if (GraphLabelledCursor* marker = GetMarker())
    marker->SetText("%s", MarkerText(static_cast<float>(graph->GetTarget())).c_str());
}

int KalimoEnginePhonetogram::OnIdle() {
  const int more = KalimoEngine::OnIdle();
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr) return more;
  const int target = graph->GetTarget();
  // The change mark is cleared by the test, so the labels are rebuilt once per change and not on
  // each idle pass.
  if (graph->TestAndClearChanged()) ShowRanges();
  if (sessionRunning_ && torvi::TickCountMs() - sessionStart_ > kRegisterDelayMs) {
    // One setting is sent for each crossing of 500 Hz. If the target goes from 480 to 520 while
    // registerSent_ is 1, the soprano register is sent, the flag drops to 0 and later passes stay
    // quiet. Sending here also cancels a request still due at the first value, which would only
    // repeat it.
    if (target < kSopranoFromHz && registerSent_ == 0) {
      SendRecorderHardwareSetting(FourCC("f0  "), kHighRegister);
      registerSent_ = 1;
      registerDue_ = false;
    } else if (target >= kSopranoFromHz && registerSent_ != 0) {
      SendRecorderHardwareSetting(FourCC("f0  "), kSopranoRegister);
      registerSent_ = 0;
      registerDue_ = false;
    }
  }
  return more;
}

int KalimoEnginePhonetogram::OnViewRangeChanged(float start, float end) {
  return KalimoEngine::OnViewRangeChanged(start, end);
}

// ---- the target marker ----

int KalimoEnginePhonetogram::OnCursorActivated(GraphMarker* marker, int on) {
  KalimoEngine::OnCursorActivated(marker, on);
  GraphLabelledCursor* own = GetMarker();
  if (GetGraph() == nullptr || own == nullptr || marker != own) return 1;
  // Activation refreshes the text for the nearest semitone but leaves the target alone; only a
  // move changes it.
  own->SetText("%s", MarkerText(RoundToSemitone(own->GetX())).c_str());
  return 1;
}

int KalimoEnginePhonetogram::OnCursorMoved(GraphMarker* marker) {
  KalimoEngine::OnCursorMoved(marker);
  GraphLabelledCursor* own = GetMarker();
  GraphPhonetogram* graph = GetGraph();
  if (graph == nullptr || own == nullptr || marker != own) return 1;
  const float f = RoundToSemitone(own->GetX());
  // A position that has no semitone leaves the marker's text and the target as they were.
  if (f == 0) return 1;
  own->SetText("%s", MarkerText(f).c_str());
  // The graph receives the rounded note, while the marker itself stays where the user put it.
  graph->SetTarget(static_cast<int>(std::min(f, 1.0e6f)));
  return 1;
}

// ---- notes ----

bool KalimoEnginePhonetogram::IgnoringValues() const {
  return ignoreUntil_ != 0 && torvi::TickCountMs() < ignoreUntil_;
}

void KalimoEnginePhonetogram::OnCommand5202() {
  // Without a playback server the note would go nowhere: the user hears why instead.
  if (!CanStartHearServer()) return;
  GraphLabelledCursor* marker = GetMarker();
  // The marker's exact position is played, not the rounded target. The target stands in when there
  // is no marker, and without a graph the 0 makes PlayNote return silently.
  PlayNote(marker != nullptr ? marker->GetX() : static_cast<float>(GetGraph() ? GetGraph()->GetTarget() : 0));
}

void KalimoEnginePhonetogram::PlayNote(float frequency) {
  if (!(frequency > 0) || !std::isfinite(frequency)) return;
  cSignalSynthesis synthesis(kNoteRate);
  if (synthesis.GenerateSignal(kNoteWaveform, kNoteMs, kNoteAmplitude, frequency) == nullptr) return;
  short* samples = synthesis.RampSlope(kNoteAttackMs, cSignalSynthesis::EndRatio{kNoteEndRatio});
  if (samples == nullptr) return;
  auto note = std::make_unique<DataSignal>();
  note->InitSamples(kNoteRate, static_cast<unsigned>(synthesis.GetSampleCount()), samples);
  note->SetDescriptor(FourCC("wave"), 1.0, "", "note", 0, 32767);
  PlaySignal(note.get(), 0, kNoteMs);
  // The previous signal is released here, only after the new one has been passed to PlaySignal.
  note_ = std::move(note);
  // Values are dropped for 1000 ms of note plus 2000 ms of echo, 3000 ms from now, unless
  // OnHearStop ends the wait sooner.
  ignoreUntil_ = torvi::TickCountMs() + static_cast<std::uint32_t>(kNoteMs) + kNoteEchoMs;
  // A batch cut by the note would pair values heard before it with values heard after it.
  ForgetBatch();
}

void KalimoEnginePhonetogram::PlayNoteAtSemitone(int semitone) {
  // A further note is refused while the last one still mutes the values, so repeated calls cannot
  // keep extending the silence.
  if (IgnoringValues()) return;
  cUnitConverter converter(phonetogram::kUnitHz, phonetogram::kUnitSemitones, 0);
  // Rounded to whole Hz so that marker and target agree: semitone 33 gives 220.
  const float f = std::round(converter.ConvertBack(static_cast<float>(semitone)));
  if (!(f > 0)) return;
  // The marker has to move before the play command, which takes its frequency from the marker.
  if (GraphLabelledCursor* marker = GetMarker()) marker->SetX(f);
  if (GraphPhonetogram* graph = GetGraph()) graph->SetTarget(static_cast<int>(f));
  OnCommand5202();
}

int KalimoEnginePhonetogram::OnHearStop(int status) {
  // The end of playback lifts the muting at once, whatever the status says and however much echo
  // time is left.
  ignoreUntil_ = 0;
  return KalimoEngine::OnHearStop(status);
}

// ---- documents ----

void KalimoEnginePhonetogram::StorePoint(float frequency, float level) {
  // Room grows in steps of 100, so the 101st point raises it to 200. storedCapacity_ holds the
  // amount asked for, which the vector may exceed.
  if (storedPoints_.size() == storedCapacity_) {
    storedCapacity_ += kStoredPointsStep;
    storedPoints_.reserve(storedCapacity_);
  }
  // The struct holds the level first, the reverse of the parameter order.
  storedPoints_.push_back({level, frequency});
}

void KalimoEnginePhonetogram::FreeStoredPoints() {
  storedPoints_.clear();
  storedPoints_.shrink_to_fit();
  // The count must return to 0 together with the size, or StorePoint would not see that it has to
  // reserve again.
  storedCapacity_ = 0;
}

int KalimoEnginePhonetogram::LoadDocument(DataArchive& archive) {
  // The base loads first, because the loop below reads its points out of the document's keys.
  const int result = KalimoEngine::LoadDocument(archive);
  char key[16];
  char value[kMaxDocText];
  for (int f = phonetogram::kFirstKeyFrequency; f <= phonetogram::kLastKeyFrequency; ++f) {
    std::snprintf(key, sizeof key, "f%d", f);
    float minimum = 0, maximum = 0;
    // A frequency whose key is missing or cannot be parsed gets no points, and the loop goes on.
    // Points are only collected here; BuildPages puts them in the graph.
    if (!GetDocText(key, value, sizeof value) || !phonetogram::ParseLevels(value, &minimum, &maximum)) continue;
    StorePoint(static_cast<float>(f), minimum);
    StorePoint(static_cast<float>(f), maximum);
  }
  // A running session keeps adding to the profile, so the document counts as changed from the
  // start.
  if (sessionRunning_) SetModified(1);
  return result;
}

int KalimoEnginePhonetogram::StoreDocument(DataArchive& archive) {
  // Without a graph there are no cells to read, and the keys are stored as they stand.
  if (GraphPhonetogram* graph = GetGraph()) {
    char key[16];
    for (int f = phonetogram::kFirstKeyFrequency; f <= phonetogram::kLastKeyFrequency; ++f) {
      std::snprintf(key, sizeof key, "f%d", f);
      float minimum = 0, maximum = 0;
      graph->GetCell(f, &minimum, &maximum);
      // Zero stands for an empty cell, so a cell with either level at exactly 0 is not saved.
      if (minimum != 0 && maximum != 0) {
        // A cell still as the document gave it keeps the document's own text.
        char value[kMaxDocText];
        float storedMinimum = 0, storedMaximum = 0;
        if (!GetDocText(key, value, sizeof value) || !phonetogram::ParseLevels(value, &storedMinimum, &storedMaximum) ||
            storedMinimum != minimum || storedMaximum != maximum)
          SetDocText(key, "%s", phonetogram::LevelsText(minimum, maximum).c_str());
      } else {
        // A key the loaded document had for a cell since cut stays out of the saved one.
        RemoveDocKey(key);
      }
    }
  }
  // The base comes last so that the keys set and removed above are what it stores.
  return KalimoEngine::StoreDocument(archive);
}

int KalimoEnginePhonetogram::CloseDocument() {
  // The points go too, not just the cells; otherwise BuildPages would replay the closed document
  // into the next one.
  FreeStoredPoints();
  if (GraphPhonetogram* graph = GetGraph()) {
    graph->ResetTrail();
    graph->ClearCells(-1, GraphPhonetogram::kCellCount);
  }
  const int result = KalimoEngine::CloseDocument();
  if (sessionRunning_) SetModified(1);
  return result;
}

// ---- settings pages ----

int KalimoEnginePhonetogram::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  // The page works directly on settings_ through this pointer. The engine owns the page and the
  // sheet only borrows it, so it has to live until the sheet is closed. The options sheet uses the
  // same member, and making a new page destroys the previous one.
  settingsPage_ = std::make_unique<CDlgPropPhonetogram>(&settings_);
  AddToSheet(sheet, settingsPage_.get());
  return KalimoEngine::AddPropertyPages(sheet, page, row, column);
}

int KalimoEnginePhonetogram::OnPropertiesClosed(int result, int page, int row, int column) {
  settingsPage_.reset();
  // Changes are applied whatever the result, unlike OnOptionsClosed, which applies them only for a
  // result of 1.
  OnOptionsApply();
  return KalimoEngine::OnPropertiesClosed(result, page, row, column);
}

int KalimoEnginePhonetogram::OnPropertiesApply(int page, int row, int column) {
  OnOptionsApply();
  return KalimoEngine::OnPropertiesApply(page, row, column);
}

int KalimoEnginePhonetogram::AddOptionPages(CDlgKalimoPropertySheet* sheet) {
  settingsPage_ = std::make_unique<CDlgPropPhonetogram>(&settings_);
  AddToSheet(sheet, settingsPage_.get());
  return KalimoEngine::AddOptionPages(sheet);
}

int KalimoEnginePhonetogram::OnOptionsClosed(int result) {
  settingsPage_.reset();
  if (result == 1) OnOptionsApply();
  return KalimoEngine::OnOptionsClosed(result);
}

int KalimoEnginePhonetogram::OnOptionsApply() {
  // The mark is consumed here, so applying and then closing updates the graph once. The base is
  // told in either case.
  if (settings_.changed != 0) {
    settings_.changed = 0;
    ApplySettingsToGraph();
  }
  return KalimoEngine::OnOptionsApply();
}
