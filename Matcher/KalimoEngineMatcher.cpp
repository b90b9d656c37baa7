/*
 * Runs the live vowel display: starting a session launches the recorder and asks for a new
 * calibration, and from then on OnRealtimeBlock drives the display. It copies the incoming samples
 * into fixed buffers, starts the calibration clock if one is awaited, and hands over to
 * AnalyseFrame, which draws the curves and then either counts down the calibration or moves the
 * formant cursors and the cross. BuildPages makes the graphs and cursors; these can be deleted
 * elsewhere, so pointers are paired with serials and read through checking getters. Without a
 * spectrum graph a block is stored but not analysed.
 */
#include "KalimoEngineMatcher.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "CCmdUI.h"
#include "CMenu.h"
#include "Clock.h"
#include "DataCurve.h"
#include "DataExperiment.h"
#include "DisplayManager.h"
#include "FileLookup.h"
#include "GraphCurve.h"
#include "GraphCursor.h"
#include "GraphF1F2.h"
#include "LibFilePath.h"
#include "Trace.h"

using namespace torvi::engine;

namespace {

const FOURCC kWave = FourCC("wave");
const FOURCC kWave2 = FourCC("wav2");
constexpr int kRecordText = 4911;
constexpr int kStopText = 4913;
constexpr int kSpectrumCaption = 2340;
constexpr int kFormantsCaption = 17010;
constexpr int kKeepSilentText = 17011;

// The registry is asked before the pointer is followed, since a deleted graph must not be read.
// The serial then rules out a newer graph that was given the same address.
template <typename T>
T* Live(T* graph, unsigned long long serial) {
  return graph != nullptr && Graph::IsRegistered(graph) && graph->GetSerial() == serial ? graph : nullptr;
}

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineMatcher(); }

KalimoEngineMatcher::KalimoEngineMatcher() : wave_(kBufferSamples, 0), wave2_(kBufferSamples, 0) {
  AddChannel(kWave, ChannelDeclaration::kRequired);
  AddChannel(kWave2, ChannelDeclaration::kRequired);
  SetDocType("KIX", LoadText(16000).c_str());
  SetPageRows(1);
  // The program's own variant of the digital tape's table id.
  UseKeyTable(kKeyTable,
              {{'O', false, kCmdOptions}, {'R', false, kCmdStartRecording}, {kVkEscape, false, kCmdStopRecording}},
              false);
}

KalimoEngineMatcher::~KalimoEngineMatcher() {
  if (recording_) {
    EndRecorderSession();
    recording_ = 0;
  }
  DeleteCursors();
  RemoveSpectrumGraph();
}

// ---- graphs ----

GraphCurve* KalimoEngineMatcher::GetSpectrumGraph() const { return Live(spectrum_, spectrumSerial_); }

GraphF1F2* KalimoEngineMatcher::GetChart() const { return Live(chart_, chartSerial_); }

// Index 0 is the first formant's cursor, 1 the second's.
GraphCursor* KalimoEngineMatcher::GetFormantCursor(int which) const {
  if (which < 0 || which > 1) return nullptr;
  GraphCursor* cursor = cursors_[static_cast<std::size_t>(which)];
  return cursor != nullptr && Graph2D::IsMarkerAlive(cursor, cursorSerials_[static_cast<std::size_t>(which)]) ? cursor
                                                                                                              : nullptr;
}

void KalimoEngineMatcher::DeleteCursors() {
  for (int i = 0; i < 2; ++i) {
    // Markers go with the last two-dimensional graph: only a live one is deleted here.
    if (GraphCursor* cursor = GetFormantCursor(i)) delete cursor;
    cursors_[static_cast<std::size_t>(i)] = nullptr;
    cursorSerials_[static_cast<std::size_t>(i)] = 0;
  }
}

// The grid gives up the graph before it is deleted, or it would keep a pointer to freed memory.
// The cell is emptied only if it still shows this very graph.
void KalimoEngineMatcher::RemoveSpectrumGraph() {
  if (GraphCurve* graph = GetSpectrumGraph()) {
    DisplayManager* dm = GetDisplayManager();
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > 0 && dm->GetGraph(0, 0, 0) == graph)
      dm->SetGraph(0, 0, 0, nullptr, FALSE);
    delete graph;
  }
  spectrum_ = nullptr;
  spectrumSerial_ = 0;
}

// Needs page 0 to have a row already; both callers see to that.
void KalimoEngineMatcher::NewSpectrumGraph() {
  RemoveSpectrumGraph();
  auto* graph = new GraphCurve();
  graph->SetHorizontalScale("Hz", 0, kSpectrumMaxHz);
  // The bottom of -20 dB equals the lowest level the analysis gives, so the weakest bins lie on
  // the lower edge.
  graph->SetVerticalScale("dB", kSpectrumMinDb, kSpectrumMaxDb);
  spectrum_ = graph;
  spectrumSerial_ = graph->GetSerial();
  SetRowGraph(0, 0, graph, nullptr, 0);
}

void KalimoEngineMatcher::Initialize(DisplayManager* dm) { KalimoEngineMeasure::Initialize(dm); }

int KalimoEngineMatcher::DetachDisplayManager(DisplayManager* dm) {
  // The manager deletes the graphs of its grid when it goes.
  if (dm != nullptr && dm == GetDisplayManager()) {
    // Forgotten before the base detaches, so that nothing here touches graphs the manager is about
    // to delete. The serials may stay, as a null pointer already fails the check.
    spectrum_ = nullptr;
    chart_ = nullptr;
  }
  return KalimoEngineMeasure::DetachDisplayManager(dm);
}

// The old cursors and graphs go before SetPage redefines the grid; then the spectrum takes column
// 0 and the chart column 1.
void KalimoEngineMatcher::BuildPages() {
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0) {
    DeleteCursors();
    RemoveSpectrumGraph();
    // The page is redefined: the previous chart leaves the grid and goes.
    if (GraphF1F2* old = GetChart()) {
      if (dm->GetRowCount(0) > 0 && dm->GetColumnCount(0, 0) > 1 && dm->GetGraph(0, 0, 1) == old)
        dm->SetGraph(0, 0, 1, nullptr, FALSE);
      delete old;
    }
    chart_ = nullptr;
    SetPage(0, "", 1, 2, TRUE);
    NewSpectrumGraph();
    chart_ = new GraphF1F2();
    chartSerial_ = chart_->GetSerial();
    SetGraph(0, 0, 1, chart_, nullptr, 0, 0);
    // Made last, when both new graphs exist: made earlier, they could go with the old graphs.
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
      cursors_[i] = new GraphCursor(0, "Hz");
      cursorSerials_[i] = cursors_[i]->GetSerial();
    }
  }
  KalimoEngineMeasure::BuildPages();
}

void KalimoEngineMatcher::UpdateTitles() {
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > 0 && dm->GetColumnCount(0, 0) > 1) {
    SetLabel(0, 0, 0, "%s", LoadText(kSpectrumCaption).c_str());
    SetLabel(0, 0, 1, "%s", LoadText(kFormantsCaption).c_str());
  }
  KalimoEngineMeasure::UpdateTitles();
}

// Uses the spectrum graph's own label, so the caption is gone until UpdateTitles runs. Only the
// first %d is replaced, and a text without one is shown unchanged.
void KalimoEngineMatcher::ShowCalibrationLabel(int seconds) {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0 || dm->GetRowCount(0) == 0) return;
  // The count goes in where the text asks for it; the text itself is never a format.
  std::string text = LoadText(kKeepSilentText);
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(seconds));
  SetLabel(0, 0, 0, "%s", text.c_str());
}

void KalimoEngineMatcher::ClearProgram() {
  RemoveSpectrumGraph();
  keptWave_ = nullptr;
}

// ---- frame, menus, documents ----

void KalimoEngineMatcher::GetMenuFlags(DWORD* out) {
  if (out) *out = kMenuFile | kMenuView | kMenuAbout;  // 37
}

void KalimoEngineMatcher::AddFileMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdStartRecording, LoadText(kRecordText).c_str());
    menu->AppendMenu(MF_STRING, kCmdStopRecording, LoadText(kStopText).c_str());
  }
  KalimoEngineMeasure::AddFileMenuItems(menu);
}

void KalimoEngineMatcher::GetFrameLayout(int* showCommand, CRect* window, CPoint* maxSize, CPoint*,
                                         CPoint* minTrackSize, CPoint* maxTrackSize) {
  // A fixed window of 700 by 300 pixels.
  if (showCommand) *showCommand = 1;
  // 32 + 700 = 732 and 32 + 300 = 332. The three limits below repeat this size, so change all four
  // together.
  if (window) *window = CRect(32, 32, 732, 332);
  if (maxSize) *maxSize = CPoint(700, 300);
  if (minTrackSize) *minTrackSize = CPoint(700, 300);
  if (maxTrackSize) *maxTrackSize = CPoint(700, 300);
}

int KalimoEngineMatcher::OpenDocument(const char* path, int multi) {
  // A refused open is said once, by the document.
  if (!KalimoEngineMeasure::OpenDocument(path, multi)) {
    // A live session keeps no signals: what Save then writes is the document file alone (the
    // patient and the keys), and it opens again as such.
    return GetSignalCount(0) == 0 && path != nullptr && DataExperiment::IsExperimentFile(path) && NoSignalBeside(path)
               ? 1
               : 0;
  }
  keptWave_ = GetSignal(kWave, 0);
  return 1;
}

// Tries the document's path with the extension of each speech file in turn, ignoring case; a
// single hit is enough for false.
bool KalimoEngineMatcher::NoSignalBeside(const char* path) {
  for (FOURCC code : {kWave, kWave2}) {
    LibFilePath file(path);
    file.SetExt(GetSignalFileExtension(code));
    if (!torvi::sys::FindFileNoCase(file.GetFullPath()).empty()) return false;
  }
  return true;
}

int KalimoEngineMatcher::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  // Read back for the format's sake; nothing uses them.
  float variable1 = 0;
  int variable2 = 0;
  GetDocFloat("ApplicationVariable1", &variable1);
  GetDocInt("ApplicationVariable2", &variable2);
  return result;
}

int KalimoEngineMatcher::StoreDocument(DataArchive& archive) {
  SetDocFloat("ApplicationVariable1", kVariable1);
  SetDocInt("ApplicationVariable2", kVariable2);
  return KalimoEngineMeasure::StoreDocument(archive);
}

int KalimoEngineMatcher::OnViewRangeChanged(float start, float end) {
  KalimoEngineMeasure::OnViewRangeChanged(start, end);
  return 1;
}

int KalimoEngineMatcher::AddPropertyPages(CDlgKalimoPropertySheet*, int, int, int) { return 1; }

int KalimoEngineMatcher::OnPropertiesClosed(int result, int page, int row, int column) {
  return KalimoEngineMeasure::OnPropertiesClosed(result, page, row, column);
}

// ---- the session ----

void KalimoEngineMatcher::OnStartRecording() {
  // A second start would launch the recorder again and throw away the calibration under way.
  if (recording_) return;
  // A recorder that cannot start has been reported: no session then, so Record and Stop show
  // what runs.
  if (!LaunchRecorder(kRecorderArguments, kBlockMode)) return;
  recording_ = 1;
  // Only a request: the clock starts with the first block, so the recorder's start-up time does
  // not use up the silence.
  calibration_.Request();
}

// The calibration is left as it stands; the next start's request resets it.
void KalimoEngineMatcher::OnStopRecording() {
  if (!recording_) return;
  EndRecorderSession();
  recording_ = 0;
}

void KalimoEngineMatcher::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  switch (state->m_nID) {
    case kCmdStartRecording:
      state->Enable(recording_ ? FALSE : TRUE);
      state->SetCheck(recording_ ? 1 : 0);
      return;
    case kCmdStopRecording:
      state->Enable(recording_ ? TRUE : FALSE);
      state->SetCheck(recording_ ? 0 : 1);
      return;
    default: KalimoEngineMeasure::OnUpdateCommandUI(state); return;
  }
}

void KalimoEngineMatcher::OnProgramCommand(int index) {
  // The index counts from the first program command: 5202 arrives as 2.
  if (index == kCmdNewSpectrum - kCmdProgramFirst) {
    OnCommand5202();
    return;
  }
  KalimoEngineMeasure::OnProgramCommand(index);
}

void KalimoEngineMatcher::OnCommand5202() {
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0 || dm->GetRowCount(0) == 0) return;
  NewSpectrumGraph();
}

// Copy, start of the clock, analysis: in this order the first block's frame already falls within
// the calibration. Samples beyond 32768 are dropped. A block of 300 samples renews only the start
// of the 513-sample frame; samples 300 to 512 are then what the buffer held before. The second
// channel is stored but not analysed here.
int KalimoEngineMatcher::OnRealtimeBlock() {
  const FOURCC codes[2] = {kWave, kWave2};
  std::vector<short>* buffers[2] = {&wave_, &wave2_};
  for (int k = 0; k < 2; ++k) {
    int count = 0;
    const short* block = GetRealtimeBuffer(codes[k], &count);
    // A shorter block leaves the older samples after it in place.
    if (block != nullptr && count > 0)
      std::copy(block, block + std::min(count, kBufferSamples), buffers[k]->begin());
  }
  ++blockCount_;
  calibration_.BeginIfRequested(torvi::TickCountMs());
  AnalyseFrame();
  return KalimoEngineMeasure::OnRealtimeBlock();
}

void KalimoEngineMatcher::AnalyseFrame() {
  GraphCurve* graph = GetSpectrumGraph();
  if (graph == nullptr) return;
  int unit = 0;
  float x0 = 0, x1 = 0;
  graph->GetHorizontalScale(unit, x0, x1);
  const unsigned rate = GetRealtimeSpeechRate();
  // The scale may run either way, so the larger end is the visible maximum. A failed analysis ends
  // here, with the old curves kept and the calibration not advanced.
  if (!MatcherAnalysis::AnalyseFrame(wave_.data(), kBufferSamples, rate, std::max(x0, x1), &frame_)) return;

  DataCurve envelope, spectrum;
  // At least 1, as the frame has no plotted points when the visible maximum lies below 0 Hz.
  envelope.SetCapacity(static_cast<unsigned>(std::max<std::size_t>(frame_.frequencies.size(), 1)));
  spectrum.SetCapacity(static_cast<unsigned>(std::max<std::size_t>(frame_.frequencies.size(), 1)));
  for (std::size_t i = 0; i < frame_.frequencies.size(); ++i) {
    envelope.AddPoint(frame_.frequencies[i], frame_.envelopeDb[i], 0);
    spectrum.AddPoint(frame_.frequencies[i], frame_.spectrumDb[i], 0);
  }
  graph->SetCurve(0, "dB", "Hz", &envelope, 1, 1);
  graph->SetCurve(1, "dB", "Hz", &spectrum, 1, 1);
  graph->SetCurveColor(1, kSpectrumColour);
  graph->Invalidate(1);

  // The curves are already set, so they keep moving during the countdown; both returns keep the
  // cursors and the cross from being moved until the floor is known.
  switch (calibration_.Update(torvi::TickCountMs(), frame_.maximumDb)) {
    case MatcherCalibration::Outcome::kCalibrating:
      ShowCalibrationLabel(calibration_.SecondsLeft());
      return;
    case MatcherCalibration::Outcome::kFinished:
      torvi::TraceFormat("Noise level = %f dB\n", static_cast<double>(calibration_.GetFloorDb()));
      UpdateTitles();
      return;
    case MatcherCalibration::Outcome::kIdle: break;
  }

  GraphF1F2* chart = GetChart();
  // A frame must be louder than the floor: at a floor of 24 dB, one of exactly 24 dB is silence.
  // With fewer than two peaks the cursors and the cross keep their last place; in silence only the
  // cross is hidden and the cursors stay.
  if (frame_.maximumDb > calibration_.GetFloorDb()) {
    float f1 = 0, f2 = 0;
    if (!MatcherAnalysis::PickFormants(static_cast<float>(rate), static_cast<int>(frame_.envelope.size()),
                                       frame_.envelope.data(), &f1, &f2))
      return;
    if (GraphCursor* cursor = GetFormantCursor(0)) cursor->SetX(f1);
    if (GraphCursor* cursor = GetFormantCursor(1)) cursor->SetX(f2);
    if (chart != nullptr) chart->SetPoint(f1, f2);
  } else if (chart != nullptr) {
    chart->SetPoint(FLT_MAX, FLT_MAX);
  }
}
