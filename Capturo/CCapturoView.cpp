/*
 * Runs a recording session from the window's side. Idle passes take the board's buffers one at a
 * time and feed the gauges, the analysis thread, the work files during a take and, on request, the
 * client program. Intensity and F0 are computed on the second thread, which shares one
 * AnalysisContext with the view under its lock. A take passes from recording_ to
 * recordedNotSaved_, and the next one needs both clear. A client recorder saves as soon as it
 * stops, announces the end or the abort once, and quits. Setting changes go into the shared
 * channel table, from which the display is rebuilt.
 */
#include "CCapturoView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "CCapturoApp.h"
#include "CCapturoDoc.h"
#include "CCmdUI.h"
#include "CPropertyRecording.h"
#include "Clock.h"
#include "DTBoard.h"
#include "DaqLibrary.h"
#include "DisplayManager.h"
#include "DspCutFundamental.h"
#include "GraphBar.h"
#include "GraphSeparator.h"
#include "GraphText.h"
#include "GraphVUMeter.h"
#include "Joystick.h"
#include "KalimoFileDialog.h"
#include "LibFilePath.h"
#include "LibMessageParser.h"
#include "LibPatientInfo.h"
#include "MathIntensity.h"
#include "MessageBeep.h"
#include "RecordChannel.h"
#include "ResourceStrings.h"
#include "ShiftLatch.h"
#include "Trace.h"
#include "UserMessage.h"
#include "DspPitch.h"

namespace {

constexpr int kLabelHeight = 20;
// In pixels: the width of the separators between columns and the height of the one between the two
// parts.
constexpr int kSeparatorSize = 8;
// The acoustic rows in the order of their columns.
constexpr int kAcousticRows[] = {0, 1, 2, 3, 4, 9, 10, 11, 12};
// Each of these rows gets a bar whose zero is shifted by the document's offset, unlike the
// acoustic rows.
constexpr int kAerodynamicRows[] = {5, 6, 7, 8};

// Rows up to kAux and from kExt1 on show a level meter fed with the raw row statistic; the rows
// between them show a bar with a unit. BuildDisplay and UpdateGauges both ask here, so the gauge
// created and the cast used to fill it agree.
bool IsLevelMeterRow(int row) { return row <= RecordChannel::kAux || row >= RecordChannel::kExt1; }

// Clamps before the cast, since a value beyond 32767 does not fit a short: 40000 gives 32767 and a
// negative level gives 0.
short Level(double value) { return static_cast<short>(std::clamp(value, 0.0, 32767.0)); }

void Message(const std::string& text) { torvi::ShowUserMessage(text, "Capturo", torvi::MB_OK | torvi::MB_ICONHAND); }

// The whole-buffer level in dB; silence reads the frames' floor, never minus infinity.
double IntensityOf(const std::int16_t* samples, long n) {
  // Fewer than two samples give 0 dB without building the analyser, so a missing row reads as 0
  // and not as the floor.
  if (!samples || n < 2) return 0.0;
  MathIntensity intensity(static_cast<int>(n), samples, 1);
  const double level = intensity.ComputeGlobalLevel();
  const double floor = intensity.FloorLevel();
  return std::isfinite(level) && level > floor ? level : floor;
}

}  // namespace

// ---- the analysis thread ----

namespace capturo {

BufferAnalysis::BufferAnalysis() = default;
BufferAnalysis::~BufferAnalysis() = default;

// Builds the pitch detector for one buffer size and pair of rates. The counts are stored before
// the checks, so a buffer that cannot be analysed is not tried again by F0 until a row changes its
// length. On failure possible_ stays false and F0 answers 0.
bool BufferAnalysis::Prepare(const DTBoardBuffer& buffer, float speechRate, float f0Rate, bool fromEgg) {
  long ns = 0, nf = 0;
  const std::int16_t* speech = buffer.GetRow(fromEgg ? RecordChannel::kSecond : RecordChannel::kWave, &ns);
  const std::int16_t* f0 = buffer.GetRow(RecordChannel::kF0, &nf);
  detector_.reset();
  possible_ = false;
  speechCount_ = ns;
  f0Count_ = nf;
  if (!speech || !f0 || ns <= 0 || nf <= 0 || speechRate <= 0.0f || f0Rate <= 0.0f) return false;
  // The sample pointers are those of the buffer passed in; F0 hands the detector the current ones
  // again before each detection.
  detector_ = std::make_unique<cPitchDetector>(static_cast<int>(speechRate), static_cast<int>(ns), speech,
                                               static_cast<int>(f0Rate), static_cast<int>(nf), f0, 0, 1, 0, 1);
  possible_ = detector_->IsNotValid() == 0;
  return possible_;
}

double BufferAnalysis::Intensity(const DTBoardBuffer& buffer) {
  long n = 0;
  const std::int16_t* samples = buffer.GetRow(RecordChannel::kIntensity, &n);
  return IntensityOf(samples, n);
}

// Answers the median F0 of the buffer in Hz, or 0 when there is none. The detector is kept from
// buffer to buffer and is rebuilt only when a row's length differs from the one it was prepared
// for; otherwise just its signals and its upper limit are refreshed.
double BufferAnalysis::F0(const DTBoardBuffer& buffer, float speechRate, float f0Rate, bool fromEgg, float f0Maximum) {
  long ns = 0, nf = 0;
  const std::int16_t* speech = buffer.GetRow(fromEgg ? RecordChannel::kSecond : RecordChannel::kWave, &ns);
  const std::int16_t* f0 = buffer.GetRow(RecordChannel::kF0, &nf);
  if (ns != speechCount_ || nf != f0Count_) Prepare(buffer, speechRate, f0Rate, fromEgg);
  // The order matters: possible_ is tested first because detector_ is empty after a Prepare that
  // refused the buffer, and the limit is set after both signals are refreshed.
  if (!possible_ || detector_->RefreshRawSignalData(speech) != 0 || detector_->RefreshFilteredSignalData(f0) != 0 ||
      detector_->SetPitchLimits(0.0f, f0Maximum) != 0) {
    return 0.0;
  }
  // A voice above the register's limit would otherwise read as one of its subharmonics below it.
  // The check runs here, on the analysis thread, never on the path of the board's buffers.
  const double read =
      F0WithinLimit(speech, static_cast<int>(ns), static_cast<int>(speechRate), detector_->DetectMedianF0(), f0Maximum);
  // A reading of 0 after the limit check gets a second try with HighNoteF0 on the speech samples
  // alone, so a note above the register can still be shown.
  return read > 0.0 ? read : HighNoteF0(speech, static_cast<int>(ns), static_cast<int>(speechRate), f0Maximum);
}

// Body of the analysis thread. It works on its own copy of the buffer and holds the lock just to
// copy data in and results out, so the window's thread does not wait for a pitch detection. It
// ends when stop is set, and StopAnalysisThread joins it before the context is destroyed.
void RunAnalysis(AnalysisContext* context) {
  DTBoardBuffer own;
  BufferAnalysis analysis;
  std::unique_lock<std::mutex> lock(context->lock);
  while (!context->stop && !context->newBuffer) context->wake.wait_for(lock, std::chrono::milliseconds(50));
  // The first buffer serves to build the detector ahead of the loop. newBuffer stays set here, so
  // the same buffer is then analysed as well; the view does not overwrite it meanwhile.
  if (!context->stop) {
    own.CopyFrom(context->buffer);
    const float speechRate = context->speechRate, f0Rate = context->f0Rate;
    const bool fromEgg = context->f0FromEgg;
    lock.unlock();
    analysis.Prepare(own, speechRate, f0Rate, fromEgg);
    torvi::TraceText("Thread now\n");
    lock.lock();
    context->done = false;
  }
  while (!context->stop) {
    // While hold is set a waiting buffer stays pending, and newBuffer keeps the view from
    // replacing it. The timeout rechecks the flags even if no notification arrives.
    if (!context->newBuffer || context->hold) {
      context->wake.wait_for(lock, std::chrono::milliseconds(20));
      continue;
    }
    own.CopyFrom(context->buffer);
    // The parameters are copied under the lock together with the buffer, so a settings change in
    // mid-analysis takes effect with the next buffer and not halfway through this one.
    const bool intensityOn = context->intensityOn, f0On = context->f0On, fromEgg = context->f0FromEgg;
    const float speechRate = context->speechRate, f0Rate = context->f0Rate, f0Maximum = context->f0Maximum;
    lock.unlock();
    const double intensity = intensityOn ? BufferAnalysis::Intensity(own) : 0.0;
    const double f0 = f0On ? analysis.F0(own, speechRate, f0Rate, fromEgg, f0Maximum) : 0.0;
    lock.lock();
    // A quantity that is switched off keeps its last value in the context instead of falling to 0.
    if (intensityOn) context->intensity = intensity;
    if (f0On) context->f0 = f0;
    // Cleared after the results are stored, not before the computation: until then TakeBoardBuffer
    // sees the thread as busy and hands nothing over.
    context->newBuffer = false;
    ++context->analysed;
  }
  context->done = true;
  context->wake.notify_all();
}

}  // namespace capturo

// ---- construction ----

CCapturoView::CCapturoView() {
  if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp())) {
    app->SetCurrentView(this);
    registered_ = true;
  }
  // A Shift pressed before the view existed toggles nothing.
  torvi::ui::ShiftPressedSinceLastQuery();
}

// The order counts. The rows' gauge pointers live in a table that outlasts the view, so they are
// cleared before the display goes. The analysis thread is joined before its std::thread member is
// destroyed, which would otherwise end the program. The board's input stops after that.
CCapturoView::~CCapturoView() {
  for (RecordChannel& row : RecordChannel::Table()) row.gauge = nullptr;
  manager_.reset();
  OnDestroy();
  if (CCapturoDoc* doc = GetDocument(); doc && doc->GetBoard()) doc->GetBoard()->StopInput();
  if (registered_) {
    // The application may already point to a newer view, which must stay registered; only this
    // view's own entry is removed.
    if (auto* app = dynamic_cast<CCapturoApp*>(CWinApp::GetApp()); app && app->GetCurrentView() == this) {
      app->SetCurrentView(nullptr);
    }
  }
  // The analysis program waits for the end of the acquisition: without "UVOEOA" it must hear
  // that no recording comes (nothing recorded, or closed during a recording).
  if (IsClient() && !endTold_) Broadcast(false);
  ReleaseJoystick();
}

void CCapturoView::OnDestroy() { StopAnalysisThread(); }

CCapturoDoc* CCapturoView::GetDocument() const { return dynamic_cast<CCapturoDoc*>(CView::GetDocument()); }

// True when the document says the recorder does not stand alone, that is, when another program
// waits for its result. Without a document the answer is false, and nothing is broadcast.
bool CCapturoView::IsClient() const {
  const CCapturoDoc* doc = GetDocument();
  return doc && doc->GetStandAlone() == 0;
}

// ---- start-up and the display ----

void CCapturoView::OnInitialUpdate() {
  CCapturoDoc* doc = GetDocument();
  if (doc) SetStatusPaneText(GetParentFrame(), 1, "%s", doc->GetBoardName().c_str());
  if (LibMessageParser* parser = LibMessageParser::GetInstance()) parser->ProbeInstance();
  if (doc) doc->CreateWorkFiles();
  StopAcquisition();
  if (torvi::audio::JoystickDeviceCount() > 0) {
    joystickCaptured_ = torvi::audio::CaptureJoystick(GetSafeHwnd(), torvi::audio::JOYSTICKID1, 100, true) ? TRUE : FALSE;
  }
  SetTimer(kTimerId, kTimerMs);
  CView::OnInitialUpdate();
  if (!StartAcquisition()) {
    SetStatusPaneText(GetParentFrame(), 2, "Analog input unavailable: nothing is acquired");
    const bool board = doc && doc->GetBoard() && doc->GetBoard()->IsPresent();
    torvi::TraceText(board ? "CCapturoView : the analog input is held by another program\n"
                           : "CCapturoView : no board, nothing is acquired\n");
  }
  // The simulated board's set-up is written by hand: what of it could not be used is said once,
  // on screen too, since a recorder started by a program has no standard error to read.
  const std::vector<std::string> problems = torvi::daq::ConfigurationProblems();
  if (!problems.empty()) {
    std::string text = "The simulated board's daq.ini has inputs it cannot use:";
    for (const std::string& problem : problems) text += "\n" + problem;
    Message(text + ".");
  }
}

// Rebuilds what depends on the channel table: gauges, control byte, work files and thread
// parameters. During a take, or while one waits to be saved, the display is still rebuilt but the
// open files and their samples are left alone.
void CCapturoView::OnUpdate(CView*, LPARAM, CObject*) {
  CCapturoDoc* doc = GetDocument();
  // Work files are made anew only when they hold nothing to keep: never under a recording or
  // before a finished one is saved.
  const bool keepWorkFiles = recording_ || recordedNotSaved_;
  // The gauges are raw pointers into the display about to be destroyed. Idle passes read them, so
  // they are cleared first.
  for (RecordChannel& row : RecordChannel::Table()) row.gauge = nullptr;
  manager_.reset();
  if (doc && !keepWorkFiles) doc->CloseWorkFiles();
  BuildDisplay();
  if (doc) {
    // The table may have changed the ranges, the weighting or the register, so the front end is
    // set again before new work files are made.
    doc->WriteControlByte();
    if (!keepWorkFiles) doc->CreateWorkFiles();
  }
  UpdateThreadParameters();
  Invalidate();
}

// Lays out one column per enabled row, the acoustic part above the aerodynamic one. With both
// parts the grid has five rows: labels 0, gauges 1, a separator 2, labels 3 and gauges 4. With one
// part it has two.
void CCapturoView::BuildDisplay() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  std::vector<int> acoustic, aerodynamic;
  for (int row : kAcousticRows) {
    if (RecordChannel::At(row).enabled) acoustic.push_back(row);
  }
  for (int row : kAerodynamicRows) {
    if (RecordChannel::At(row).enabled) aerodynamic.push_back(row);
  }
  const int parts = (acoustic.empty() ? 0 : 1) + (aerodynamic.empty() ? 0 : 1);
  // With no row enabled there is no display. Idle then returns at once and takes no board buffers
  // either.
  if (parts == 0) return;
  manager_ = std::make_unique<DisplayManager>(this, 1);
  manager_->ResetPageGrid(0, parts == 1 ? 2 : 5, 1);
  // A part: labels in its first grid row, gauges in the second, separators between columns.
  auto place = [this](int firstGridRow, const std::vector<int>& rows, const auto& makeGauge) {
    // Columns and separators alternate: three rows give 3 * 2 - 1 = 5 cells, with gauges in cells
    // 0, 2 and 4 and separators in 1 and 3.
    const int cells = static_cast<int>(rows.size()) * 2 - 1;
    manager_->SetCellCount(0, firstGridRow, cells);
    manager_->SetCellCount(0, firstGridRow + 1, cells);
    manager_->SetGridRowHeightPixels(0, firstGridRow, kLabelHeight);
    int cell = 0;
    for (int row : rows) {
      if (cell > 0) {
        for (int g = 0; g < 2; ++g) {
          manager_->PlaceGraph(0, firstGridRow + g, cell, new GraphSeparator(GraphSeparator::kVertical));
          manager_->SetCellWidthPixels(0, firstGridRow + g, cell, kSeparatorSize);
        }
        ++cell;
      }
      RecordChannel& channel = RecordChannel::At(row);
      auto* label = new GraphText(channel.label.c_str(), nullptr, 0, GraphText::kCentre, GraphText::kCentre);
      label->SetFramed(1);
      manager_->PlaceGraph(0, firstGridRow, cell, label);
      Graph* gauge = makeGauge(row);
      // This pointer is how UpdateGauges, Idle and UpdateThreadParameters reach the gauge. It is
      // valid as long as manager_ is, so whoever resets the manager clears it first.
      channel.gauge = gauge;
      manager_->PlaceGraph(0, firstGridRow + 1, cell, gauge);
      ++cell;
    }
  };
  int gridRow = 0;
  if (!acoustic.empty()) {
    place(gridRow, acoustic, [](int row) -> Graph* {
      if (IsLevelMeterRow(row)) return new GraphVUMeter(1);
      auto* bar = new GraphBar(10.0, "Volts", 1);
      if (row == RecordChannel::kIntensity) {
        bar->SetRange(kIntensityMaximum, "dB", 0);
      } else {
        bar->SetRange(RecordChannel::At(row).fullScale, "Hz", 0);
      }
      return bar;
    });
    gridRow = 2;
  }
  if (parts == 2) {
    manager_->SetCellCount(0, 2, 1);
    manager_->PlaceGraph(0, 2, 0, new GraphSeparator(GraphSeparator::kHorizontal));
    manager_->SetGridRowHeightPixels(0, 2, kSeparatorSize);
    gridRow = 3;
  }
  if (!aerodynamic.empty()) {
    place(gridRow, aerodynamic, [](int row) -> Graph* {
      const RecordChannel& channel = RecordChannel::At(row);
      // The full scale is looked up from the selected option and not read from fullScale, so the
      // bar matches the chosen range.
      return new GraphBar(channel.OptionValue(channel.selectedOption), channel.unit.c_str(), 1);
    });
  }
  CRect client;
  GetClientRect(&client);
  // A new display has missed the window's last size message, so it is given the present size here.
  // An empty client area is skipped, and OnSize supplies the size later.
  if (client.Width() > 0 && client.Height() > 0) manager_->OnSize(0, client.Width(), client.Height());
  manager_->SetCurrentPage(0);
}

void CCapturoView::OnDraw(CDC* pDC) {
  if (manager_) manager_->OnDraw(pDC);
}

void CCapturoView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (manager_) manager_->OnSize(type, cx, cy);
}

void CCapturoView::OnMouseMove(UINT flags, CPoint point) {
  if (manager_) manager_->OnMouseMove(flags, point);
}

void CCapturoView::OnLButtonDown(UINT flags, CPoint point) {
  if (manager_) manager_->OnLButtonDown(flags, point);
}

void CCapturoView::OnLButtonUp(UINT flags, CPoint point) {
  if (manager_) manager_->OnLButtonUp(flags, point);
}

void CCapturoView::OnRButtonDown(UINT flags, CPoint point) {
  if (manager_) manager_->OnRButtonDown(flags, point);
}

// The timer only keeps the idle passes going.
void CCapturoView::OnTimer(UINT) {}

BOOL CCapturoView::OnPreparePrinting(CPrintInfo* info) {
  if (!manager_ || !info) return FALSE;
  info->SetMaxPage(1);
  return TRUE;
}

void CCapturoView::OnBeginPrinting(CDC*, CPrintInfo* info) {
  if (manager_) manager_->OnBeginPrinting(info);
}

// The gauge page on the sheet under the program's name and the board's, laid out as on the
// screen by the display's own printing.
void CCapturoView::OnPrint(CDC* pDC, CPrintInfo* info) {
  if (!manager_ || !pDC || !info) return;
  CWinApp* app = CWinApp::GetApp();
  const std::string title = app && !app->m_pszAppName.empty() ? app->m_pszAppName : std::string("Capturo");
  CCapturoDoc* doc = GetDocument();
  const std::string board = doc ? doc->GetBoardName() : std::string();
  manager_->OnPrint(title.c_str(), board.c_str(), "", "", pDC, info);
}

void CCapturoView::OnEndPrinting(CDC*, CPrintInfo* info) {
  if (manager_) manager_->OnEndPrinting(info);
}

// ---- acquisition ----

int CCapturoView::StartAcquisition() {
  CCapturoDoc* doc = GetDocument();
  DTBoard* board = doc ? doc->GetBoard() : nullptr;
  if (analysis_) return 1;
  if (!board || board->OpenInput() == 1) return 0;
  board->ConfigureInput(GetSafeHwnd(), 0);
  board->StartInput();
  // The silence trace counts from the start, not from the last buffer of an earlier acquisition.
  lastBufferMs_ = torvi::TickCountMs();
  analysis_ = std::make_unique<capturo::AnalysisContext>();
  // The parameters must be in the context before the thread starts, because its first step builds
  // the detector from these rates.
  UpdateThreadParameters();
  thread_ = std::thread(capturo::RunAnalysis, analysis_.get());
  return 1;
}

// Sets stop under the lock, wakes the thread and waits for it, and only then frees the context the
// thread still uses. Because analysis_ becomes empty, a repeated call does nothing and
// StartAcquisition can start afresh.
void CCapturoView::StopAnalysisThread() {
  if (!analysis_) return;
  {
    std::lock_guard<std::mutex> lock(analysis_->lock);
    analysis_->stop = true;
  }
  analysis_->wake.notify_all();
  if (thread_.joinable()) thread_.join();
  analysis_.reset();
}

void CCapturoView::StopAcquisition() {
  StopAnalysisThread();
  CCapturoDoc* doc = GetDocument();
  if (doc && doc->GetBoard()) doc->GetBoard()->StopInput();
}

// Copies the table's state and the register's F0 limit to the analysis thread, then sets the F0
// bar's scale again. Call it after a change of channel or register; the thread reads the context,
// not the table. Without a running thread just the bar is updated.
void CCapturoView::UpdateThreadParameters() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  const RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
  const float maximum = CCapturoDoc::F0Maximum(doc->GetF0Register());
  if (analysis_) {
    std::lock_guard<std::mutex> lock(analysis_->lock);
    analysis_->intensityOn = RecordChannel::At(RecordChannel::kIntensity).enabled != 0;
    analysis_->f0On = f0.enabled != 0;
    analysis_->f0FromEgg = doc->GetCommandLine().GetF0Egg() != 0;
    analysis_->speechRate = static_cast<float>(RecordChannel::At(RecordChannel::kWave).rate);
    analysis_->f0Rate = static_cast<float>(f0.rate);
    analysis_->f0Maximum = maximum;
  }
  torvi::TraceFormat("highest pitch = %f\n", static_cast<double>(maximum));
  if (f0.enabled) {
    if (auto* bar = dynamic_cast<GraphBar*>(f0.gauge)) bar->SetRange(f0.fullScale, "Hz", 0);
  }
}

long CCapturoView::GetBuffersAnalysed() const {
  if (!analysis_) return 0;
  std::lock_guard<std::mutex> lock(analysis_->lock);
  return analysis_->analysed;
}

// Takes at most one pending buffer per idle pass. The board's buffer is copied into latest_ and,
// when the thread is free, into the context, then given back. Everything later in the pass works
// on latest_, so it does not depend on the board's pool.
void CCapturoView::TakeBoardBuffer() {
  CCapturoDoc* doc = GetDocument();
  DTBoard* board = doc ? doc->GetBoard() : nullptr;
  if (!analysis_ || !board) return;
  {
    std::lock_guard<std::mutex> lock(analysis_->lock);
    if (analysis_->stop) return;
  }
  const std::uint32_t now = torvi::TickCountMs();
  if (board->GetPendingCount() == 0) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (recording_ && now - lastBufferMs_ > kSilenceTraceMs) torvi::TraceText("PROBLEM\n");
    return;
  }
  lastBufferMs_ = now;
  DTBoardBuffer* buffer = board->GetPendingBuffer(0);
  // A buffer that is not demultiplexed has no separate rows to show or store. It still goes back
  // to the pool below, but counts neither as new data nor as taken.
  const bool usable = buffer && buffer->IsDemultiplexed();
  if (usable) {
    latest_.CopyFrom(*buffer);
    bool handedOver = false;
    {
      std::lock_guard<std::mutex> lock(analysis_->lock);
      // A busy thread skips this buffer: it is still shown and stored.
      if (!analysis_->newBuffer) {
        analysis_->buffer.CopyFrom(*buffer);
        analysis_->newBuffer = true;
        handedOver = true;
      }
    }
    if (handedOver) {
      analysis_->wake.notify_all();
      ++buffersHandedOver_;
    }
  }
  // The board's buffer goes back to its pool before anything can stop the acquisition (a
  // failed write stops it, and a stop frees the pool).
  board->DropPendingBuffer();
  board->ReleaseBuffer(buffer);
  if (usable) StoreLatestBuffer();
}

// Appends each enabled row of latest_ to its work file during a take, then feeds the client's
// record map. TakeBoardBuffer has already made sure that the document and its board exist.
void CCapturoView::StoreLatestBuffer() {
  CCapturoDoc* doc = GetDocument();
  newData_ = true;
  ++buffersTaken_;
  int failedRow = -1;
  if (recording_) {
    for (int row = 0; row < RecordChannel::kRows; ++row) {
      const RecordChannel& channel = RecordChannel::At(row);
      // A row switched on during the recording has no work file of this recording.
      if (!channel.enabled || !channel.workFile) continue;
      long n = 0;
      const std::int16_t* samples = latest_.GetRow(row, &n);
      if (!samples || n <= 0) continue;
      if (!doc->AppendToWorkFile(row, samples, n)) {
        // The failure is just noted here and handled at the end of the method, since stopping
        // closes the work files and, for a client, starts the save.
        failedRow = row;
        break;
      }
      // Samples are 16 bits wide, two bytes each: 1000 samples add 2000 bytes.
      bytesWritten_ += static_cast<std::uint64_t>(n) * 2u;
    }
  }
  if (doc->GetRealtimeMode() & CCapturoCommandLineInfo::kBlocks) doc->WriteRecordMap(latest_);
  if (failedRow >= 0) StopAfterWriteFault(failedRow);
}

// Ends the take through the normal OnStop, so what was written goes the way of any finished take:
// a client saves it at once, a stand-alone recorder waits for Save or New.
void CCapturoView::StopAfterWriteFault(int row) {
  CCapturoDoc* doc = GetDocument();
  const std::string path = doc ? doc->WorkFilePath(row) : std::string();
  torvi::TraceFormat("CCapturoView : the work file %s could not be written, the recording stops\n", path.c_str());
  Message("The recording stopped: the work file " + path +
          " could not be written (is the disk full?).\nWhat was recorded before is kept.");
  OnStop();
}

// ---- idle ----

BOOL CCapturoView::OnIdle(LONG) { return Idle(); }

// One idle pass: take a buffer, fetch the thread's last results, then update calibration, client
// polls and gauges if a buffer came. TRUE asks for another pass, because data was handled or the
// display has work left.
BOOL CCapturoView::Idle() {
  CCapturoDoc* doc = GetDocument();
  if (!manager_ || !doc) return FALSE;
  TakeBoardBuffer();
  if (analysis_) {
    std::lock_guard<std::mutex> lock(analysis_->lock);
    // These may belong to an earlier buffer than latest_, since the thread runs at its own pace
    // and skips buffers while busy.
    f0_ = analysis_->f0;
    intensity_ = analysis_->intensity;
  }
  bool handled = false;
  if (newData_) {
    newData_ = false;
    handled = true;
    const std::uint32_t now = torvi::TickCountMs();
    // The zero offsets come from the first buffer taken more than kCalibrationDelayMs after the
    // request, so readings from around the pulse itself are not used. Clearing the request makes
    // this happen once per calibration.
    if (calibrationRequest_ != 0 && now - calibrationRequest_ > kCalibrationDelayMs) {
      calibrationRequest_ = 0;
      doc->SetOffsets(latest_.GetRowStatistic(RecordChannel::kOralFlow), latest_.GetRowStatistic(RecordChannel::kNasalFlow),
                      latest_.GetRowStatistic(RecordChannel::kLowPressure),
                      latest_.GetRowStatistic(RecordChannel::kHighPressure));
    }
    if (doc->GetRealtimeMode() & CCapturoCommandLineInfo::kValues) doc->PostPollValues(latest_, intensity_, f0_);
    UpdateGauges();
  }
  ShowLostBuffers();
  const BOOL more = manager_ ? manager_->OnIdle() : FALSE;
  if (torvi::ui::ShiftPressedSinceLastQuery()) {
    // Each press of Shift switches the value display of the enabled bars. The answer covers
    // presses since the last query, so asking once per pass neither misses a press nor counts it
    // twice.
    for (int row = RecordChannel::kIntensity; row <= RecordChannel::kHighPressure; ++row) {
      const RecordChannel& channel = RecordChannel::At(row);
      if (auto* bar = dynamic_cast<GraphBar*>(channel.gauge); bar && channel.enabled) bar->SwitchValueDisplay();
    }
  }
  return handled || more ? TRUE : FALSE;
}

void CCapturoView::UpdateGauges() {
  CCapturoDoc* doc = GetDocument();
  for (int row = 0; row < RecordChannel::kRows; ++row) {
    RecordChannel& channel = RecordChannel::At(row);
    if (!channel.enabled || !channel.gauge) continue;
    if (IsLevelMeterRow(row)) {
      if (auto* meter = dynamic_cast<GraphVUMeter*>(channel.gauge)) meter->SetLevel(latest_.GetRowStatistic(row));
      continue;
    }
    auto* bar = dynamic_cast<GraphBar*>(channel.gauge);
    if (!bar) continue;
    const short mean = latest_.GetRowStatistic(row);
    switch (row) {
      case RecordChannel::kIntensity:
        // The level is a share of the 16-bit full scale: half of kIntensityMaximum gives 16383
        // after truncation.
        bar->SetLevel(Level(intensity_ / kIntensityMaximum * 32767.0));
        break;
      case RecordChannel::kF0: {
        const double full = channel.fullScale;
        // A voice above the register's scale widens the bar to the next hundred above it.
        const double range = f0_ > full ? std::floor((f0_ + 100.0) / 100.0) * 100.0 : full;
        // With a full scale of 500 Hz, a voice at 530 Hz gives a range of floor(630 / 100) * 100 =
        // 600 and a level of 530 / 600 * 32767, or 28944. The range is set again on each update,
        // so the bar shrinks back when the voice comes down.
        bar->SetRange(range, "Hz", 0);
        bar->SetLevel(Level(f0_ / range * 32767.0));
        break;
      }
      case RecordChannel::kOralFlow:
      case RecordChannel::kNasalFlow: {
        // The subtraction is done in int and then clamped, because two shorts can differ by more
        // than a short holds: 30000 less an offset of -5000 is 35000 and becomes 32767. The offset
        // must come off before the flow is linearised, since that step is not proportional.
        const int difference = std::clamp(mean - doc->GetOffset(channel.code), -32768, 32767);
        bar->SetLevel(CCapturoDoc::LinearizeFlowValue(channel.fullScale, static_cast<short>(difference)));
        break;
      }
      default:
        bar->SetLevel(static_cast<short>(std::clamp(mean - doc->GetOffset(channel.code), -32768, 32767)));
        break;
    }
  }
}

// Lost board buffers stay in view: an incomplete recording is never silent.
void CCapturoView::ShowLostBuffers() {
  CCapturoDoc* doc = GetDocument();
  DTBoard* board = doc ? doc->GetBoard() : nullptr;
  if (!board) return;
  const long lost = board->GetLostBufferCount();
  // The board's count is compared with the highest one already seen. It is noted even outside a
  // take, so old losses do not mark the next recording.
  if (lost <= lostShown_) return;
  lostShown_ = lost;
  // Buffers lost outside a take (before a channel was chosen, between takes) cost no recording:
  // the mark is the take's own, cleared when the next one starts.
  if (!recording_) return;
  SetStatusPaneText(GetParentFrame(), 5, "!!!");
  torvi::TraceFormat("CCapturoView : %ld board buffers lost\n", lost);
}

// ---- messages ----

BOOL CCapturoView::PreTranslateMessage(MSG* msg) {
  CCapturoDoc* doc = GetDocument();
  if (!msg || !doc) return FALSE;
  // Only the board's notices to this window: the driver's re-posts to the main window carry a
  // marker and are the frame's.
  if (msg->message >= torvi::daq::kMessageBoardError && msg->message <= torvi::daq::kMessageLast &&
      msg->hwnd == GetSafeHwnd() && msg->lParam != DTBoard::kRepostMarker && doc->GetBoard()) {
    // A notice the board does not claim goes on to normal handling.
    if (doc->GetBoard()->OnInputMessage(msg->message) == 1) return TRUE;
  }
  if (msg->message == torvi::audio::MM_JOY1BUTTONDOWN && joystickCaptured_) {
    const WPARAM w = msg->wParam;
    // A button counts when it has both changed and is down. If button 1 is held while button 2 is
    // pressed, both are down but only 2 has changed, so the take stops and is not started again.
    const auto pressed = [w](WPARAM changed, WPARAM down) { return (w & changed) != 0 && (w & down) != 0; };
    if (pressed(torvi::audio::JOY_BUTTON1CHG, torvi::audio::JOY_BUTTON1)) OnStart();
    if (pressed(torvi::audio::JOY_BUTTON2CHG, torvi::audio::JOY_BUTTON2)) OnStop();
    if (pressed(torvi::audio::JOY_BUTTON4CHG, torvi::audio::JOY_BUTTON4)) OnAirflowCalibration();
    return TRUE;
  }
  return FALSE;
}

// ---- commands ----

BOOL CCapturoView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<UINT>(wParam & 0xFFFF);
  // The register commands have consecutive numbers, so the distance from the first one is the
  // register that SetF0Register expects.
  if (id >= capturo::kCmdRegisterLow && id <= capturo::kCmdRegisterSoprano) {
    OnF0Register(static_cast<int>(id - capturo::kCmdRegisterLow));
    return TRUE;
  }
  switch (id) {
    case capturo::kCmdAirflowCalibration: OnAirflowCalibration(); return TRUE;
    case capturo::kCmdStart: OnStart(); return TRUE;
    case capturo::kCmdStop: OnStop(); return TRUE;
    case capturo::kCmdNew: OnNew(); return TRUE;
    case capturo::kCmdSave: OnSave(); return TRUE;
    case capturo::kCmdSettings:
      // A recording's work files are never made anew under it.
      if (recording_) {
        Beep();
      } else {
        OnSettings();
      }
      return TRUE;
    case capturo::kCmdPrint:
    case capturo::kCmdPrintDirect: OnFilePrint(""); return TRUE;
    case capturo::kCmdPrintPreview: OnFilePrintPreview(); return TRUE;
    default: break;
  }
  return CView::OnCommand(wParam, lParam);
}

BOOL CCapturoView::OnUpdateCmdUI(CCmdUI* state) {
  if (!state) return FALSE;
  if (state->m_nID >= capturo::kCmdRegisterLow && state->m_nID <= capturo::kCmdRegisterSoprano) {
    const RecordChannel& f0 = RecordChannel::At(RecordChannel::kF0);
    state->Enable(f0.enabled ? TRUE : FALSE);
    state->SetRadio(f0.selectedOption == static_cast<int>(state->m_nID - capturo::kCmdRegisterLow));
    return TRUE;
  }
  switch (state->m_nID) {
    case capturo::kCmdAirflowCalibration: {
      const CCapturoDoc* doc = GetDocument();
      state->Enable(doc && doc->GetAerodynamicCount() > 0);
      return TRUE;
    }
    // Start, Stop, Save and New follow the two take flags, as their handlers do. The handlers
    // check again, because the joystick reaches them without passing through here.
    case capturo::kCmdStart: state->Enable(!recording_ && !recordedNotSaved_); return TRUE;
    case capturo::kCmdStop: state->Enable(recording_); return TRUE;
    case capturo::kCmdNew:
    case capturo::kCmdSave: state->Enable(recordedNotSaved_); return TRUE;
    case capturo::kCmdSettings: state->Enable(!recording_); return TRUE;
    default: return FALSE;
  }
}

void CCapturoView::Beep() {
  torvi::TraceText("MessageBeep\n");
  torvi::ui::MessageBeep();
}

// Begins a take when none runs and none waits to be saved; otherwise it beeps, since the work
// files still hold the earlier samples. Acquisition is already running, so starting just sets
// recording_, and the next usable buffer is the first one stored.
void CCapturoView::OnStart() {
  CCapturoDoc* doc = GetDocument();
  if (recording_ || recordedNotSaved_ || !doc) {
    Beep();
    return;
  }
  bool anyChannel = false;
  for (const RecordChannel& channel : RecordChannel::Table()) anyChannel = anyChannel || channel.enabled;
  if (!anyChannel) {
    Message("No channel is chosen: choose the channels to record in Settings first.");
    return;
  }
  // Without its work files a take would be lost: the recording is refused. The folder may have
  // been mended meanwhile, so the files are tried again first.
  if (!doc->GetWorkFileError().empty() && doc->CreateWorkFiles() != 0) {
    if (!doc->GetFilesHolder().empty()) {
      // The other recording may end soon: this one can be started again then.
      Message(doc->GetWorkFileError() + ".\nStop that recording first, then start again.");
      return;
    }
    Message(doc->GetWorkFileError() + ".\nNothing can be recorded until the temporary folder can be written.");
    // The analysis program waiting for this recording hears that none comes.
    if (IsClient()) {
      ReleaseJoystick();
      Broadcast(false);
      KillTimer(kTimerId);
      PostQuitMessage(0);
    }
    return;
  }
  bytesWritten_ = 0;
  // Losses up to this moment belong to no take, so counting starts from here.
  if (DTBoard* board = doc->GetBoard()) lostShown_ = board->GetLostBufferCount();
  SetStatusPaneText(GetParentFrame(), 5, "%s", "");
  recording_ = TRUE;
  recordingStartMs_ = torvi::TickCountMs();
}

// Moves the take from running to waiting. The flags change before the files are closed and before
// OnSave, which refuses to work unless recordedNotSaved_ is set.
void CCapturoView::OnStop() {
  if (!recording_) {
    Beep();
    return;
  }
  recording_ = FALSE;
  recordedNotSaved_ = TRUE;
  if (CCapturoDoc* doc = GetDocument()) doc->CloseWorkFiles();
  if (IsClient()) OnSave();
}

// Discards the finished take: the work files are made anew, so its samples cannot be saved
// afterwards.
void CCapturoView::OnNew() {
  if (!recordedNotSaved_) {
    Beep();
    return;
  }
  recordedNotSaved_ = FALSE;
  bytesWritten_ = 0;
  if (CCapturoDoc* doc = GetDocument()) doc->CreateWorkFiles();
}

// Turns the work files into signal files. A stand-alone recorder asks for a name and goes on
// afterwards; a client saves without a dialog and its session ends, either with a whole save or
// with an empty take. A failed save keeps recordedNotSaved_ set in both cases. Once the end has
// been announced, a further call just beeps.
void CCapturoView::OnSave() {
  CCapturoDoc* doc = GetDocument();
  if (!recordedNotSaved_ || !doc || endTold_) {
    Beep();
    return;
  }
  if (!IsClient()) {
    LibFilePath chosen;
    LibPatientInfo patient;
    CKalimoFileDialog dialog(FALSE, &chosen, &patient, "UVO 2 files (*.*)|*.*||", this);
    // The dialog comes before the acquisition is stopped, so a cancel leaves both the acquisition
    // and the unsaved take as they were.
    if (dialog.DoModal() != torvi::IDOK) return;
    const std::string path = dialog.GetPathName();
    StopAcquisition();
    const int lost = doc->SaveRecording(path.c_str(), &patient);
    if (lost == 0 && doc->GetFilesWritten() == 0) {
      Message("Nothing was saved: the recording holds no samples.");
    }
    // A save that lost a file keeps the recording, so that Save can be tried again.
    if (lost == 0) {
      recordedNotSaved_ = FALSE;
      bytesWritten_ = 0;
      doc->CreateWorkFiles();
    }
    StartAcquisition();
    return;
  }
  StopAcquisition();
  const int lost = doc->SaveRecording(nullptr, nullptr);
  if (lost == 0 && doc->GetFilesWritten() == 0) {
    // Stopped before the first buffer: no file was written, and none must pass for the take.
    Message("Nothing was recorded: the recording was stopped before the board delivered any sample.");
    recordedNotSaved_ = FALSE;
    ReleaseJoystick();
    Broadcast(false);
    KillTimer(kTimerId);
    PostQuitMessage(0);
    return;
  }
  if (lost != 0) {
    // The analysis program would open the partial set as its new document: it hears nothing
    // until a save is whole, and the recording stays in the work files.
    Message("The recording could not be saved completely: it stays in the work files.\n"
            "Free some room on the disk, then save again.");
    StartAcquisition();
    return;
  }
  recordedNotSaved_ = FALSE;
  // The joystick is released before the broadcast, so it is no longer captured here when the
  // waiting program hears that the recording is ready.
  ReleaseJoystick();
  Broadcast(true);
  KillTimer(kTimerId);
  PostQuitMessage(0);
}

// Fills the dialog from the channel table and the low-pass flags and applies it on OK; a cancel
// changes nothing in the table. OnCommand keeps this closed during a take.
void CCapturoView::OnSettings() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  std::string caption;
  torvi::ui::LoadResourceString(16002, caption);
  CPropertyRecording sheet(caption.c_str(), this);
  const auto on = [](int row) { return RecordChannel::At(row).enabled ? 1 : 0; };
  CDlgAcoustic& a = sheet.acoustic;
  a.speech1 = on(RecordChannel::kWave);
  bool anyExt = false;
  for (int i = 0; i < 4; ++i) {
    a.ext[i] = on(RecordChannel::kExt1 + i);
    anyExt = anyExt || a.ext[i];
  }
  // One check box stands for the second input and the four extra ones. The mode tells them apart:
  // 0 is second speech, 1 the EGG, 2 the extra inputs. extMode is -1 when none is on, 1 for the
  // extra inputs and 0 otherwise.
  a.second = on(RecordChannel::kSecond) || anyExt ? 1 : 0;
  a.intensity = on(RecordChannel::kIntensity);
  a.f0 = on(RecordChannel::kF0);
  a.aux = on(RecordChannel::kAux);
  if (on(RecordChannel::kSecond)) {
    a.mode = RecordChannel::At(RecordChannel::kSecond).code == FourCC("glo ") ? 1 : 0;
  } else {
    a.mode = anyExt ? 2 : 0;
  }
  a.extMode = !a.second ? -1 : a.mode == 2 ? 1 : 0;
  // A negative option, meaning no choice, opens the dialog on its first entry.
  a.weighting = std::max(RecordChannel::At(RecordChannel::kIntensity).selectedOption, 0);
  a.f0Register = std::max(RecordChannel::At(RecordChannel::kF0).selectedOption, 0);
  CDlgAirflow& f = sheet.airflow;
  f.oral = on(RecordChannel::kOralFlow);
  f.nasal = on(RecordChannel::kNasalFlow);
  f.high = on(RecordChannel::kHighPressure);
  f.low = on(RecordChannel::kLowPressure);
  f.oralRange = std::max(RecordChannel::At(RecordChannel::kOralFlow).selectedOption, 0);
  f.nasalRange = std::max(RecordChannel::At(RecordChannel::kNasalFlow).selectedOption, 0);
  f.highRange = std::max(RecordChannel::At(RecordChannel::kHighPressure).selectedOption, 0);
  f.lowRange = std::max(RecordChannel::At(RecordChannel::kLowPressure).selectedOption, 0);
  f.oralFilter = doc->GetLowPassFlag(FourCC("oaf "));
  f.nasalFilter = doc->GetLowPassFlag(FourCC("naf "));
  f.lowFilter = doc->GetLowPassFlag(FourCC("iop "));
  f.highFilter = doc->GetLowPassFlag(FourCC("sgp "));
  if (sheet.DoModal() == torvi::IDOK) ApplySettings(&sheet, true);
}

// Writes the sheet's choices into the channel table and lets the views rebuild from it. The
// display is dropped first, so no gauge built for the old choices is used while the rows change.
// With afterOk false the low-pass flags are left as they are.
void CCapturoView::ApplySettings(CPropertyRecording* sheet, bool afterOk) {
  CCapturoDoc* doc = GetDocument();
  if (!sheet || !doc) return;
  const CDlgAcoustic& a = sheet->acoustic;
  const CDlgAirflow& f = sheet->airflow;
  for (RecordChannel& row : RecordChannel::Table()) row.gauge = nullptr;
  manager_.reset();
  RecordChannel::At(RecordChannel::kWave).enabled = a.speech1 ? 1 : 0;
  RecordChannel::At(RecordChannel::kIntensity).enabled = a.intensity ? 1 : 0;
  RecordChannel::At(RecordChannel::kF0).enabled = a.f0 ? 1 : 0;
  RecordChannel::At(RecordChannel::kAux).enabled = a.aux ? 1 : 0;
  if (!a.second) {
    RecordChannel::At(RecordChannel::kSecond).enabled = 0;
    for (int i = 0; i < 4; ++i) RecordChannel::At(RecordChannel::kExt1 + i).enabled = 0;
  } else if (a.extMode == 1) {
    RecordChannel::At(RecordChannel::kSecond).enabled = 0;
    for (int i = 0; i < 4; ++i) RecordChannel::At(RecordChannel::kExt1 + i).enabled = a.ext[i] ? 1 : 0;
    DTBoard::SetExtRouting(1);
  } else {
    RecordChannel::At(RecordChannel::kSecond).enabled = 1;
    for (int i = 0; i < 4; ++i) RecordChannel::At(RecordChannel::kExt1 + i).enabled = 0;
    DTBoard::SetExtRouting(0);
  }
  int acoustic = 0;
  for (int row : kAcousticRows) acoustic += RecordChannel::At(row).enabled ? 1 : 0;
  RecordChannel::At(RecordChannel::kIntensity).selectedOption = a.weighting;
  RecordChannel& second = RecordChannel::At(RecordChannel::kSecond);
  if (a.mode != 0) {
    second.code = FourCC("glo ");
    torvi::ui::LoadResourceString(2110, second.label);
    second.firstGenerationExtension = "glo";
    // The stored case differs by path; lookups and deletions ignore it.
    second.extension = afterOk ? "egg" : "EGG";
  } else {
    second.code = FourCC("wav2");
    std::string wave, channel;
    torvi::ui::LoadResourceString(2101, wave);
    torvi::ui::LoadResourceString(16004, channel);
    second.label = wave + " " + channel;
    second.extension = "WA2";
    second.firstGenerationExtension = "PA2";
  }
  doc->SetF0Register(a.f0Register);
  RecordChannel::At(RecordChannel::kOralFlow).enabled = f.oral ? 1 : 0;
  RecordChannel::At(RecordChannel::kNasalFlow).enabled = f.nasal ? 1 : 0;
  RecordChannel::At(RecordChannel::kHighPressure).enabled = f.high ? 1 : 0;
  RecordChannel::At(RecordChannel::kLowPressure).enabled = f.low ? 1 : 0;
  int aerodynamic = 0;
  for (int row : kAerodynamicRows) aerodynamic += RecordChannel::At(row).enabled ? 1 : 0;
  // The counts are taken from the table after its rows are set, so they agree with what
  // BuildDisplay will show. OnUpdateCmdUI enables the calibration command from the aerodynamic
  // count.
  doc->SetChannelCounts(acoustic, aerodynamic);
  const std::pair<int, int> ranges[] = {{RecordChannel::kOralFlow, f.oralRange},
                                        {RecordChannel::kNasalFlow, f.nasalRange},
                                        {RecordChannel::kHighPressure, f.highRange},
                                        {RecordChannel::kLowPressure, f.lowRange}};
  for (const auto& [row, option] : ranges) {
    RecordChannel& channel = RecordChannel::At(row);
    channel.selectedOption = option;
    // The option and the full scale must change together, because the flow gauge linearises with
    // fullScale while its bar is scaled by the option.
    channel.fullScale = channel.OptionValue(option);
  }
  if (afterOk) {
    doc->SetLowPassFlags(f.oralFilter, f.nasalFilter, f.lowFilter, f.highFilter);
  } else {
    Invalidate();
  }
  // This comes after all rows are set, so the display, control byte and work files are rebuilt
  // once from a complete table.
  doc->UpdateAllViews(nullptr);
  UpdateThreadParameters();
}

void CCapturoView::OnF0Register(int reg) {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  doc->SetF0Register(reg);
  UpdateThreadParameters();
}

// Pulses the calibration bit and leaves a time stamp; the offsets themselves are taken later, in
// Idle. The stamp is read after the pulse, so the delay does not include it. A second request
// before then restarts the delay.
void CCapturoView::OnAirflowCalibration() {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  doc->PulseCalibration();
  // 0 means no request: a clock reading of 0 is taken one millisecond later.
  const std::uint32_t now = torvi::TickCountMs();
  calibrationRequest_ = now == 0 ? 1 : now;
}

// Changes a single setting by channel code. The register takes options 0 to 4, the weighting and
// the ranges 0 or 1, and an option outside these leaves the table and views untouched. For "oaf "
// an option of -1 asks for a calibration instead of a range.
void CCapturoView::OnHardwareSetting(FOURCC code, int option) {
  CCapturoDoc* doc = GetDocument();
  if (!doc) return;
  // The range options and their full scales of the rows a setting can change.
  struct Range {
    FOURCC code;
    int row;
  };
  const Range ranges[] = {{FourCC("oaf "), RecordChannel::kOralFlow},
                          {FourCC("naf "), RecordChannel::kNasalFlow},
                          {FourCC("iop "), RecordChannel::kLowPressure},
                          {FourCC("sgp "), RecordChannel::kHighPressure}};
  if (code == FourCC("f0  ")) {
    if (option < 0 || option > 4) return;
    doc->SetF0Register(option);
  } else if (code == FourCC("int ")) {
    if (option < 0 || option > 1) return;
    RecordChannel::At(RecordChannel::kIntensity).selectedOption = option;
  } else if (code == FourCC("oaf ") && option == -1) {
    OnAirflowCalibration();
  } else {
    for (const Range& range : ranges) {
      if (range.code != code) continue;
      if (option < 0 || option > 1) return;
      RecordChannel& row = RecordChannel::At(range.row);
      row.selectedOption = option;
      row.fullScale = row.OptionValue(option);
    }
  }
  doc->UpdateAllViews(nullptr);
}

// ---- the end of a session ----

void CCapturoView::ReleaseJoystick() {
  if (!joystickCaptured_) return;
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  joystickCaptured_ = FALSE;
}

// Tells the waiting program once how the session ended, true for a finished acquisition and false
// for an abort. endTold_ is set before sending, so the destructor adds no abort after a successful
// end.
void CCapturoView::Broadcast(bool endOfAcquisition) {
  if (endTold_) return;
  endTold_ = true;
  if (endOfAcquisition) {
    LibMessageParser::BroadcastEndOfAcquisition();
  } else {
    LibMessageParser::BroadcastAbortAcquisition();
  }
}
