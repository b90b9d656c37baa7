#include "KalimoEnginePulmeta.h"

#include <algorithm>
#include <cfloat>

#include "CCmdUI.h"
#include "CMenu.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphArray.h"
#include "GraphLabelledCursor.h"
#include "GraphSignal.h"

using namespace torvi::engine;

namespace {

const FOURCC kAirflow = FourCC("oaf ");
constexpr int kAirflowRow = 0;
constexpr int kResultsRow = 1;

// Column headers of the results table, columns 1 to 5.
constexpr int kHeaderIds[] = {2310, 16002, 16003, 16004, 16007};
constexpr int kAutomaticText = 4931;
constexpr int kManualText = 4932;
constexpr int kManualContextText = 4934;

// A window end left unset by a graph that was never shown.
bool IsSetTime(float t) { return t > -FLT_MAX / 2 && t < FLT_MAX / 2; }

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEnginePulmeta(); }

KalimoEnginePulmeta::KalimoEnginePulmeta() {
  AddChannel(kAirflow, ChannelDeclaration::kOptional);
  SetDocType("KUF", LoadText(16000).c_str());
  SetPageRows(2);
  SetSignalRows({{kAirflow, kAirflowRow, 2104, "dm3/s", true}});
  SetResultsRow(kResultsRow);
  UseKeyTable(16100,
              {{'A', false, kCmdAutomaticBoundaries},
               {'M', false, kCmdMeasures},
               {'O', false, kCmdOptions},
               {'R', false, kCmdRecord},
               {'S', false, kCmdManualZone}},
              true);
  // The larger range is asked for once the recording is well under way: the recorder takes a
  // moment to start and measure its offsets in the range it starts in.
  rangeAction_ = AddDelayedAction(kRangeDelayMs, [this] { SendRecorderHardwareSetting(kAirflow, kLargeAirflowRange); });
}

KalimoEnginePulmeta::~KalimoEnginePulmeta() {
  airflow_ = nullptr;
  DeleteCursors();
  // The table outlives documents; a page still shown must not keep pointing at it.
  if (GraphArray* table = GetResultsTable()) {
    DisplayManager* dm = GetDisplayManager();
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kResultsRow &&
        dm->GetGraph(0, kResultsRow, 0) == table)
      dm->SetGraph(0, kResultsRow, 0, nullptr, FALSE);
    delete table;
  }
  table_ = nullptr;
}

GraphArray* KalimoEnginePulmeta::GetResultsTable() const {
  return table_ != nullptr && Graph::IsRegistered(table_) ? table_ : nullptr;
}

int KalimoEnginePulmeta::DetachDisplayManager(DisplayManager* dm) {
  // The manager deletes the graphs of its grid, the table among them.
  if (table_ != nullptr && dm != nullptr && dm == GetDisplayManager()) table_ = nullptr;
  return KalimoEngineMeasure::DetachDisplayManager(dm);
}

void KalimoEnginePulmeta::GetMenuFlags(DWORD* out) {
  if (out) *out = 7487;
}

// ---- breath zone ----

float KalimoEnginePulmeta::ZeroCrossing(float a, float b) {
  if (a == 0) return 0;
  if (b == 0) return 1;
  if ((a > 0 && b > 0) || (a < 0 && b < 0)) return 0;
  const float r = a / (a - b);
  return r >= 0 && r <= 1 ? r : 0;
}

bool KalimoEnginePulmeta::FindBreathZone(const short* codes, unsigned count, unsigned rate, short zero, float t,
                                         float* begin, float* end) {
  if (codes == nullptr || count <= 2 || rate == 0) return false;
  const double period = 1000.0 / rate;
  const auto time = [&](unsigned i) { return static_cast<float>(i * period); };
  // Codes less the zero code are the flow in a scale of their own: the crossing's fraction is the
  // same in either.
  const auto value = [&](unsigned i) { return static_cast<float>(codes[i] - zero); };
  const double index = t * rate / 1000.0 + 0.5;
  unsigned k = index > 0 ? static_cast<unsigned>(std::min<double>(index, count - 1)) : 0;
  if (k == 0) k = 1;
  if (k == count - 1) k = count - 2;

  unsigned j = k - 1;
  while (j > 0 && codes[j] >= zero) --j;
  // Outflow down to the first sample: the breath started before the recording.
  const float b = codes[j] >= zero ? time(0) : time(j) + static_cast<float>(period) * ZeroCrossing(value(j), value(j + 1));

  unsigned i = k + 1;
  while (i < count && codes[i] >= zero) ++i;
  // Outflow up to the last sample: there is no sample past it to interpolate with.
  const float e = i >= count ? time(count - 1)
                             : time(i - 1) + static_cast<float>(period) * ZeroCrossing(value(i - 1), value(i));
  if (begin) *begin = b;
  if (end) *end = e;
  return true;
}

bool KalimoEnginePulmeta::FindBreathZone(const DataSignal& signal, float t, float* begin, float* end) {
  const unsigned count = signal.GetData() != nullptr ? signal.GetSampleCount() : 0;
  return FindBreathZone(signal.GetData(), count, signal.GetSamplingRate(), signal.ValueToCode(0), t, begin, end);
}

// ---- the results ----

void KalimoEnginePulmeta::ClearAll() {
  GraphArray* table = GetResultsTable();
  if (table == nullptr) return;
  for (int c = kDuration; c <= kPeakFlow; ++c) table->SetCell(1, c, "%s", "");
}

void KalimoEnginePulmeta::ComputeResults() {
  GraphArray* table = GetResultsTable();
  if (table == nullptr) return;
  GraphLabelledCursor* first = GetBoundary(kBegin);
  GraphLabelledCursor* second = GetBoundary(kEnd);
  // Half a zone has no interval to measure: the other end would stand at -1 ms.
  if (first == nullptr || second == nullptr) {
    ClearAll();
    return;
  }
  float t0 = first->GetX(), t1 = second->GetX();
  if (t0 > t1) std::swap(t0, t1);
  if (t0 == t1) return;
  const float t1s = t1 < t0 + 1000 ? t1 : t0 + 1000;
  const double duration = (static_cast<double>(t1) - t0) / 1000.0;
  double firstSecond = 0, total = 0, mean = 0;
  float peak = 0;
  if (airflow_ != nullptr && airflow_->GetSamplingRate() != 0) {
    // The first second counts outflow only; the total counts every breath in and out.
    firstSecond = airflow_->GetIntegral(t0, t1s, 1);
    total = airflow_->GetIntegral(t0, t1, 0);
    mean = total / duration;
    // A zone that holds no sample (past the end of the signal) has no peak to show.
    const unsigned count = airflow_->GetData() != nullptr ? airflow_->GetSampleCount() : 0;
    if (std::min(airflow_->MsToIndex(t1), count) > airflow_->MsToIndex(t0)) {
      float smallest = 0, smallestAt = 0, peakAt = 0;
      airflow_->FindValueExtremesAtTime(t0, t1, &smallest, &smallestAt, &peak, &peakAt);
    }
  }
  table->SetCell(1, kDuration, "%.3f s", duration);
  table->SetCell(1, kTotalVolume, "%.2f dm3", total);
  table->SetCell(1, kFirstSecondVolume, "%.2f dm3", firstSecond);
  table->SetCell(1, kMeanAirflow, "%.2f dm3/s", mean);
  table->SetCell(1, kPeakFlow, "%.2f dm3/s", static_cast<double>(peak));
}

void KalimoEnginePulmeta::DeleteCursors() {
  DeleteBoundary(kBegin);
  DeleteBoundary(kEnd);
}

void KalimoEnginePulmeta::PlaceZone(float begin, float end) {
  DeleteCursors();
  SetBoundary(kBegin, begin);
  SetBoundary(kEnd, end);
  SetModified(1);
  ComputeResults();
}

void KalimoEnginePulmeta::OnCommand5200() {
  DeleteCursors();
  GraphSignal* graph = GetRowGraph(kAirflow);
  if (graph == nullptr || airflow_ == nullptr) return;
  float w0 = 0, w1 = 0;
  graph->GetTimeWindow(w0, w1);
  if (!IsSetTime(w0) || !IsSetTime(w1)) {
    w0 = 0;
    w1 = 1;
  }
  float smallest = 0, smallestAt = 0, largest = 0, largestAt = 0;
  airflow_->FindValueExtremesAtTime(w0, w1, &smallest, &smallestAt, &largest, &largestAt);
  float begin = 0, end = 0;
  if (!FindBreathZone(*airflow_, largestAt, &begin, &end)) return;
  PlaceZone(begin, end);
}

int KalimoEnginePulmeta::OnManualZone() {
  if (!KalimoEngineMeasure::OnManualZone()) return 0;
  float start = 0, end = 0;
  if (Graph2D::GetSelection(start, end) == nullptr || !(start < end)) return 0;
  PlaceZone(start, end);
  return 1;
}

int KalimoEnginePulmeta::OnCursorMoved(GraphMarker* marker) {
  KalimoEngineMeasure::OnCursorMoved(marker);
  if (marker == nullptr) return 1;
  GraphLabelledCursor* first = GetBoundary(kBegin);
  GraphLabelledCursor* second = GetBoundary(kEnd);
  if (marker != first && marker != second) return 1;
  SetModified(1);
  if (first != nullptr && second != nullptr) ComputeResults();
  return 1;
}

// ---- pages and documents ----

void KalimoEnginePulmeta::Initialize(DisplayManager* dm) {
  KalimoEngineMeasure::Initialize(dm);
  if (dm == nullptr) return;
  if (GetResultsTable() == nullptr) {
    table_ = new GraphArray(kTableRows, kTableColumns);
    for (int c = kDuration; c <= kPeakFlow; ++c) table_->SetCell(0, c, "%s", LoadText(kHeaderIds[c - 1]).c_str());
  }
  SetRowGraph(0, kResultsRow, table_, nullptr, 0, dm);
}

void KalimoEnginePulmeta::BuildPages() {
  // Markers go with the last two-dimensional graph: cursors that rebuilding the airflow row takes
  // away are put back where they were.
  GraphLabelledCursor* first = GetBoundary(kBegin);
  GraphLabelledCursor* second = GetBoundary(kEnd);
  const bool hadFirst = first != nullptr, hadSecond = second != nullptr;
  const float x0 = hadFirst ? first->GetX() : 0, x1 = hadSecond ? second->GetX() : 0;
  KalimoEngineMeasure::BuildPages();
  if (hadFirst && GetBoundary(kBegin) == nullptr) SetBoundary(kBegin, x0);
  if (hadSecond && GetBoundary(kEnd) == nullptr) SetBoundary(kEnd, x1);
  if (GetBoundary(kBegin) != nullptr && GetBoundary(kEnd) != nullptr) {
    ComputeResults();
  } else {
    OnCommand5200();
  }
}

void KalimoEnginePulmeta::FetchSignals() { airflow_ = GetRowSignal(kAirflow); }

void KalimoEnginePulmeta::ClearProgram() {
  airflow_ = nullptr;
  DeleteCursors();
  ClearAll();
}

int KalimoEnginePulmeta::LoadDocument(DataArchive& archive) {
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  float x = 0;
  if (GetDocFloat("CURSOR1", &x)) SetBoundary(kBegin, x);
  if (GetDocFloat("CURSOR2", &x)) SetBoundary(kEnd, x);
  return result;
}

int KalimoEnginePulmeta::StoreDocument(DataArchive& archive) {
  if (GraphLabelledCursor* cursor = GetBoundary(kBegin)) SetDocFloat("CURSOR1", cursor->GetX());
  if (GraphLabelledCursor* cursor = GetBoundary(kEnd)) SetDocFloat("CURSOR2", cursor->GetX());
  return KalimoEngineMeasure::StoreDocument(archive);
}

// ---- recording ----

void KalimoEnginePulmeta::OnRecord() {
  const int wasActive = IsRecorderActive();
  KalimoEngineMeasure::OnRecord();
  // Only a recorder this command started is switched: a running one (brought to the front, or
  // another program's board recorder) keeps the range its own session chose.
  if (!wasActive && IsRecorderActive()) StampAction(rangeAction_);
}

// ---- menus and command states ----

void KalimoEnginePulmeta::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    menu->AppendMenu(MF_STRING, kCmdAutomaticBoundaries, LoadText(kAutomaticText).c_str());
    menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualText).c_str());
    menu->AppendMenu(MF_SEPARATOR);
  }
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

void KalimoEnginePulmeta::AddProgramContextItems(CMenu* menu, int, int, int) {
  float start = 0, end = 0;
  if (Graph2D::GetSelection(start, end) != nullptr)
    menu->AppendMenu(MF_STRING, kCmdManualZone, LoadText(kManualContextText).c_str());
  menu->AppendMenu(MF_STRING, kCmdAutomaticBoundaries, LoadText(kAutomaticText).c_str());
}

void KalimoEnginePulmeta::OnProgramCommand(int index) {
  if (index == static_cast<int>(kCmdAutomaticBoundaries - kCmdProgramFirst)) {
    OnCommand5200();
    return;
  }
  KalimoEngineMeasure::OnProgramCommand(index);
}

void KalimoEnginePulmeta::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const UINT id = state->m_nID;
  const bool needsAirflow = IsTakeCommand(id) || id == kCmdAutomaticBoundaries;
  if (!needsAirflow) {
    KalimoEngineMeasure::OnUpdateCommandUI(state);
    return;
  }
  state->Enable(airflow_ != nullptr ? TRUE : FALSE);
}
