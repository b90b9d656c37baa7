/*
 * Records pressure and flow of one nostril at a time and turns them into airway resistances by two
 * methods. StartSession launches the recorder; each block then reaches OnRealtimeBlock, which
 * moves the live point and, while plotting is on, adds averaged points to the curve of the chosen
 * nostril. Switching plotting off runs ComputeResults, which fills the table and the graph's marks
 * from the two curves. The left curve holds its pressure negated everywhere, in memory, on the
 * graph and in the document. The references decide which columns the table has, so a change of
 * them means a new table followed by a new computation.
 */
#include "KalimoEngineRhinomanometry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CCmdUI.h"
#include "CMenu.h"
#include "Clock.h"
#include "DisplayManager.h"
#include "DlgPropRefRhino.h"
#include "GraphArray.h"
#include "GraphPressureFlow.h"
#include "KalimoDlgPropertySheet.h"
#include "LibRegistry.h"

using namespace torvi::engine;

namespace {

const FOURCC kNasalFlow = FourCC("naf "), kIntraOral = FourCC("iop "), kSubGlottal = FourCC("sgp ");
// The same three channels as the codes above; OnRealtimeBlock uses a block only when it has all of
// them.
constexpr const char* kRecorderChannels = "naf iop sgp";
constexpr int kRecorderBlocks = 2;
constexpr int kGraphRow = 0;
constexpr int kTableRow = 1;
constexpr float kGraphHeight = 0.75f;

constexpr int kGraphCaption = 16001;
constexpr int kResistanceCaption = 16002;
constexpr int kEgressiveText = 2210;
constexpr int kIngressiveText = 2211;
constexpr int kStandardHeaders = 16008;  // left, total, right
// Both header constants are the first of three consecutive strings, read as base plus 0, 1 and 2.
constexpr int kBromsHeaders = 16011;
constexpr int kRecordText = 4911;
constexpr int kStopText = 4913;
constexpr int kRightText = 17005;
constexpr int kLeftText = 17006;
constexpr int kPlotText = 17007;
constexpr int kDoNotPlotText = 17008;
constexpr int kCalibrateText = 17009;

// A reference read from outside: a negative one switches its method off, as 0 does.
float Reference(float value) { return value > 0 ? value : 0; }

// Parallel resistances; 0 when the two cancel out.
bool Parallel(float a, float b, float* total) {
  // When the sum is 0 the total is left as it was and the caller goes by the return value.
  // Example: 0.5 and 0.3 give 0.15 / 0.8 = 0.1875.
  if (a + b == 0) return false;
  *total = a * b / (a + b);
  return true;
}

}  // namespace

KalimoEngine* CreateEngine() { return new KalimoEngineRhinomanometry(); }

KalimoEngineRhinomanometry::KalimoEngineRhinomanometry() {
  SetDocType("KEM", LoadText(16000).c_str());
  SetPageRows(2);
  // The digits 1 and 2 are listed twice, once for the main keys and once for the numeric keypad.
  UseKeyTable(18000,
              {{'1', false, kCmdRightNostril},
               {kVkNumpad0 + 1, false, kCmdRightNostril},
               {'2', false, kCmdLeftNostril},
               {kVkNumpad0 + 2, false, kCmdLeftNostril},
               {'C', false, kCmdCalibrate},
               {'N', false, kCmdDoNotPlot},
               {'O', false, kCmdOptions},
               {'R', false, kCmdStartSession},
               {'T', false, kCmdPlot},
               {kVkEscape, false, kCmdStopSession}},
              false);
  // The toolbar's Record and Stop are the live session's, as in the File menu.
  SetToolBarCommand(kCmdRecord, kCmdStartSession);
  SetToolBarCommand(kCmdStopRecording, kCmdStopSession);
  // The profile's values replace the built-in ones, which stay when there is no registry. The
  // changed flag is cleared last, so that the first OnOptionsApply does not take these values for
  // an edit.
  if (LibRegistry* r = GetRegistry()) ReadProfileFields(*r, references_, rhino::kReferenceFields);
  references_.isc = Reference(references_.isc);
  references_.radius = Reference(references_.radius);
  references_.changed = 0;
}

KalimoEngineRhinomanometry::~KalimoEngineRhinomanometry() {
  // The base ends a running session; the program's own part goes here, while it still exists.
  referencePage_.reset();
  ClearGraphs();
}

void KalimoEngineRhinomanometry::GetMenuFlags(DWORD* out) {
  if (out) *out = 63;
}

// The display manager may have deleted the graph already. The pointer is therefore looked up in
// the registry before it is handed out, and callers must use this method rather than graph_
// itself.
GraphPressureFlow* KalimoEngineRhinomanometry::GetGraph() const {
  return graph_ != nullptr && Graph::IsRegistered(graph_) ? graph_ : nullptr;
}

GraphArray* KalimoEngineRhinomanometry::GetResultsTable() const {
  return table_ != nullptr && Graph::IsRegistered(table_) ? table_ : nullptr;
}

// Forgets both pointers without deleting anything, and only for the engine's own manager; another
// manager leaves them as they are.
int KalimoEngineRhinomanometry::DetachDisplayManager(DisplayManager* dm) {
  // The manager deletes the graphs of its grid.
  if (dm != nullptr && dm == GetDisplayManager()) {
    graph_ = nullptr;
    table_ = nullptr;
  }
  return KalimoEngineMeasure::DetachDisplayManager(dm);
}

// ---- graph and table ----

void KalimoEngineRhinomanometry::FreeGraph() {
  if (GraphPressureFlow* graph = GetGraph()) {
    DisplayManager* dm = GetDisplayManager();
    // The cell is emptied before the delete, so that the grid keeps no pointer to a dead graph. It
    // is touched only if it still holds this very graph.
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kGraphRow &&
        dm->GetGraph(0, kGraphRow, 0) == graph)
      dm->SetGraph(0, kGraphRow, 0, nullptr, FALSE);
    delete graph;
  }
  graph_ = nullptr;
}

void KalimoEngineRhinomanometry::FreeTable() {
  // Works as FreeGraph does, for the table's row.
  if (GraphArray* table = GetResultsTable()) {
    DisplayManager* dm = GetDisplayManager();
    if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kTableRow &&
        dm->GetGraph(0, kTableRow, 0) == table)
      dm->SetGraph(0, kTableRow, 0, nullptr, FALSE);
    delete table;
  }
  table_ = nullptr;
}

void KalimoEngineRhinomanometry::ClearGraphs() {
  FreeGraph();
  FreeTable();
}

// Touches the data only: cells and marks already shown keep their content until ComputeResults
// runs again.
void KalimoEngineRhinomanometry::EmptyCurves() {
  left_.Reset();
  right_.Reset();
  for (float& v : standard_) v = 0;
  for (float& v : broms_) v = 0;
}

void KalimoEngineRhinomanometry::BuildResultsTable() {
  FreeTable();
  const bool standard = references_.isc > 0, broms = references_.radius > 0;
  // One label column and three for each method in use: 7 with both, 4 with one, 1 with none.
  // ComputeResults counts its columns the same way, so the two must change together.
  const int columns = 1 + 3 * ((standard ? 1 : 0) + (broms ? 1 : 0));
  table_ = new GraphArray(3, columns);
  table_->SetCell(0, 0, "%s", "Pa/cc/s");
  table_->SetCell(kEgressiveRow, 0, "%s", LoadText(kEgressiveText).c_str());
  table_->SetCell(kIngressiveRow, 0, "%s", LoadText(kIngressiveText).c_str());
  // The next free column: the Broms headers start at 4 after the standard method, or at 1 without
  // it.
  int column = 1;
  if (standard) {
    for (int i = 0; i < 3; ++i) table_->SetCell(0, column + i, "%s", LoadText(kStandardHeaders + i).c_str());
    column += 3;
  }
  if (broms)
    for (int i = 0; i < 3; ++i) table_->SetCell(0, column + i, "%s", LoadText(kBromsHeaders + i).c_str());
  DisplayManager* dm = GetDisplayManager();
  // Without a page row the table stays outside the grid, and FreeTable deletes it later all the
  // same.
  if (dm != nullptr && dm->GetPageCount() > 0 && dm->GetRowCount(0) > kTableRow)
    SetRowGraph(0, kTableRow, table_, nullptr, 0);
}

// ---- results ----

float KalimoEngineRhinomanometry::MeanFlowAtPressure(float pressure, float tolerancePercent, const DataCurve& curve) {
  // The window is a share of the pressure: at 150 with a tolerance of 10 percent it is 15, so
  // points strictly between 135 and 165 count. A pressure of 0 gives an empty window and therefore
  // no point.
  const double window = std::fabs(static_cast<double>(pressure)) * tolerancePercent / 100.0;
  double sum = 0;
  unsigned count = 0;
  for (unsigned i = 0; i < curve.GetCount(); ++i) {
    float x = 0, y = 0;
    curve.GetPoint(i, &x, &y);
    if (std::fabs(static_cast<double>(x) - pressure) < window) {
      sum += y;
      ++count;
    }
  }
  // 0 means that no point was found. A mean of exactly 0 looks the same, and ComputeResults treats
  // both as no result, which also spares it a division by zero.
  return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

bool KalimoEngineRhinomanometry::MeanBromsPoint(float radius, int quadrant, float tolerancePercent,
                                                const DataCurve& curve, float* pressure, float* flow) {
  // Half the width of the ring in which points count. For a radius of 200 and a tolerance of 5
  // percent it is 10 * 1.414 = 14.14, so distances from 185.86 to 214.14 are taken; the point
  // (150, 140) at 205.18 is one of them.
  const double band = std::fabs(static_cast<double>(radius)) * tolerancePercent / 100.0 * std::sqrt(2.0);
  double sumX = 0, sumY = 0;
  unsigned count = 0;
  for (unsigned i = 0; i < curve.GetCount(); ++i) {
    float x = 0, y = 0;
    curve.GetPoint(i, &x, &y);
    bool inside = false;
    // Quadrants run counterclockwise from the upper right. A point on an axis belongs to both
    // neighbours, and an unknown quadrant matches nothing.
    switch (quadrant) {
      case 0: inside = x >= 0 && y >= 0; break;
      case 1: inside = x <= 0 && y >= 0; break;
      case 2: inside = x <= 0 && y <= 0; break;
      case 3: inside = x >= 0 && y <= 0; break;
      default: break;
    }
    if (!inside) continue;
    const double distance = std::hypot(static_cast<double>(x), static_cast<double>(y));
    if (std::fabs(distance - radius) > band) continue;
    sumX += x;
    sumY += y;
    ++count;
  }
  // On false the two outputs keep what they held.
  if (count == 0) return false;
  if (pressure != nullptr) *pressure = static_cast<float>(sumX / count);
  if (flow != nullptr) *flow = static_cast<float>(sumY / count);
  return true;
}

void KalimoEngineRhinomanometry::ComputeResults() {
  // Every run starts from zero and reads the whole curves again, so it can be repeated at will.
  // The results are computed even when there is no table or graph to show them.
  for (float& v : standard_) v = 0;
  for (float& v : broms_) v = 0;
  GraphArray* table = GetResultsTable();
  GraphPressureFlow* graph = GetGraph();
  // Marks a value that was looked for and not found with "###"; the cells of a nostril without
  // points are never passed here and stay empty.
  const auto cell = [&](int row, int column, bool valid, float value) {
    if (table == nullptr) return;
    if (valid)
      table->SetCell(row, column, "%.2f", static_cast<double>(value));
    else
      table->SetCell(row, column, "%s", "###");
  };
  // Empty cells unless something is written below.
  if (table != nullptr)
    for (int r = kEgressiveRow; r <= kIngressiveRow; ++r)
      for (int c = 1; c < table->GetColumns(); ++c) table->SetCell(r, c, "%s", "");

  const bool hasRight = right_.GetCount() > 0, hasLeft = left_.GetCount() > 0;
  int column = 1;  // the left column of the method; total +1, right +2
  const float p = references_.isc;
  if (p > 0) {
    float flows[4] = {};  // right at +P, left at -P, right at -P, left at +P
    bool computed[4] = {};
    if (hasRight) {
      flows[0] = MeanFlowAtPressure(p, kIscTolerance, right_);
      flows[2] = MeanFlowAtPressure(-p, kIscTolerance, right_);
      computed[0] = flows[0] != 0;
      computed[2] = flows[2] != 0;
      if (computed[0]) standard_[kRightEgressive] = p / flows[0];
      // At -P the flow of an inward breath is negative, so the minus sign makes the resistance
      // positive: -150 / -300 = 0.5, like 150 / 300 on the other side.
      if (computed[2]) standard_[kRightIngressive] = -p / flows[2];
      cell(kEgressiveRow, column + 2, computed[0], standard_[kRightEgressive]);
      cell(kIngressiveRow, column + 2, computed[2], standard_[kRightIngressive]);
    }
    if (hasLeft) {
      // The left curve holds the pressure negated.
      flows[1] = MeanFlowAtPressure(-p, kIscTolerance, left_);
      flows[3] = MeanFlowAtPressure(p, kIscTolerance, left_);
      computed[1] = flows[1] != 0;
      computed[3] = flows[3] != 0;
      // The mean was looked up at -p, but the pressure before negation is +p, so p is the
      // numerator here and -p below.
      if (computed[1]) standard_[kLeftEgressive] = p / flows[1];
      if (computed[3]) standard_[kLeftIngressive] = -p / flows[3];
      cell(kEgressiveRow, column, computed[1], standard_[kLeftEgressive]);
      cell(kIngressiveRow, column, computed[3], standard_[kLeftIngressive]);
    }
    // All four flows are passed on, found or not: a 0 removes the line of an earlier computation.
    if (graph != nullptr)
      for (int i = 0; i < 4; ++i) graph->SetQuadrantFlow(i, flows[i]);
    // The totals need both nostrils in both directions. If one of the four is lacking, both total
    // cells stay empty.
    if (computed[0] && computed[1] && computed[2] && computed[3]) {
      float total = 0;
      const bool egressive = Parallel(standard_[kLeftEgressive], standard_[kRightEgressive], &total);
      if (egressive) standard_[kTotalEgressive] = total;
      cell(kEgressiveRow, column + 1, egressive, total);
      const bool ingressive = Parallel(standard_[kLeftIngressive], standard_[kRightIngressive], &total);
      if (ingressive) standard_[kTotalIngressive] = total;
      cell(kIngressiveRow, column + 1, ingressive, total);
    }
    column += 3;
  } else if (graph != nullptr) {
    // The method is off, so its old lines are taken off the graph.
    for (int i = 0; i < 4; ++i) graph->SetQuadrantFlow(i, 0);
  }

  const float r = references_.radius;
  if (r > 0) {
    // Index 0 right egressive (quadrant 0), 1 left egressive (1), 2 right ingressive (2), 3 left
    // ingressive (3).
    bool found[4] = {};
    float points[4][2] = {};
    // These arrays share one index, which is also the quadrant given to MeanBromsPoint; reordering
    // one means reordering all, and the graph's point order as well.
    const DataCurve* curves[4] = {&right_, &left_, &right_, &left_};
    const bool present[4] = {hasRight, hasLeft, hasRight, hasLeft};
    const Result results[4] = {kRightEgressive, kLeftEgressive, kRightIngressive, kLeftIngressive};
    const int rows[4] = {kEgressiveRow, kEgressiveRow, kIngressiveRow, kIngressiveRow};
    const int columns[4] = {column + 2, column, column + 2, column};
    for (int i = 0; i < 4; ++i) {
      if (!present[i]) continue;
      float x = 0, y = 0;
      found[i] = MeanBromsPoint(r, i, kBromsTolerance, *curves[i], &x, &y);
      // A mean point on the flow axis is drawn as no point.
      found[i] = found[i] && x != 0;
      if (found[i]) {
        points[i][0] = x;
        points[i][1] = y;
      }
      // A resistance, as the table's unit and the totals in parallel have it: pressure over flow,
      // positive in every quadrant (the left curve's pressure is negated). No flow, no value.
      found[i] = found[i] && y != 0;
      // A left egressive mean point of (-160, 120) gives 160 / 120 = 1.33, a right ingressive one
      // of (-120, -160) gives 0.75.
      if (found[i]) broms_[results[i]] = (i == 1 || i == 3) ? -x / y : x / y;
      cell(rows[i], columns[i], found[i], broms_[results[i]]);
    }
    if (graph != nullptr)
      for (int i = 0; i < 4; ++i) graph->SetBromsPoint(i, points[i][0], points[i][1]);
    // As with the standard method, a total is made only from a full set of four.
    if (found[0] && found[1] && found[2] && found[3]) {
      float total = 0;
      const bool egressive = Parallel(broms_[kLeftEgressive], broms_[kRightEgressive], &total);
      if (egressive) broms_[kTotalEgressive] = total;
      cell(kEgressiveRow, column + 1, egressive, total);
      const bool ingressive = Parallel(broms_[kLeftIngressive], broms_[kRightIngressive], &total);
      if (ingressive) broms_[kTotalIngressive] = total;
      cell(kIngressiveRow, column + 1, ingressive, total);
    }
  } else if (graph != nullptr) {
    for (int i = 0; i < 4; ++i) graph->SetBromsPoint(i, 0, 0);
  }
}

// ---- pages ----

void KalimoEngineRhinomanometry::UpdateTitles() {
  DisplayManager* dm = GetDisplayManager();
  if (dm != nullptr && dm->GetPageCount() > 0) {
    // Each row is checked by itself, since the page may have fewer than two.
    if (dm->GetRowCount(0) > kGraphRow) SetRowLabel(0, kGraphRow, "%s", LoadText(kGraphCaption).c_str());
    if (dm->GetRowCount(0) > kTableRow) SetRowLabel(0, kTableRow, "%s", LoadText(kResistanceCaption).c_str());
  }
  KalimoEngine::UpdateTitles();
}

void KalimoEngineRhinomanometry::BuildPages() {
  UpdateTitles();
  // The old graph goes even when there turns out to be no page for a new one; graph_ is then null.
  FreeGraph();
  DisplayManager* dm = GetDisplayManager();
  if (dm == nullptr || dm->GetPageCount() == 0 || dm->GetRowCount(0) <= kTableRow) return;
  graph_ = new GraphPressureFlow();
  graph_->SetCurves(&right_, &left_);
  graph_->SetIscReference(references_.isc);
  graph_->SetBromsRadius(references_.radius);
  SetRowGraph(0, kGraphRow, graph_, nullptr, kGraphHeight);
  BuildResultsTable();
  // Has to come last: it writes into the table and the graph that were made just above.
  ComputeResults();
}

// ---- documents ----

namespace {

bool ReadNumber(const char*& p, const char* end, float* value) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  // std::from_chars takes neither leading blanks nor a plus sign, so both are skipped by hand. It
  // ignores the locale: the decimal sign is a point.
  if (p < end && *p == '+') ++p;
  const auto result = std::from_chars(p, end, *value);
  // Infinity and NaN parse as numbers but would spoil every mean they enter, so they are refused.
  if (result.ec != std::errc() || !std::isfinite(*value)) return false;
  p = result.ptr;
  return true;
}

}  // namespace

bool KalimoEngineRhinomanometry::ScanPoint(const char* text, float* x, float* y) {
  if (text == nullptr || x == nullptr || y == nullptr) return false;
  const char* p = text;
  const char* end = text + std::strlen(text);
  if (!ReadNumber(p, end, x)) return false;
  // The comma must follow the first number at once, while blanks after it are accepted: "12.5,
  // -300" is read, "12.5 ,-300" is not. Text after the second number is ignored.
  if (p >= end || *p != ',') return false;
  ++p;
  return ReadNumber(p, end, y);
}

unsigned KalimoEngineRhinomanometry::ReadCurve(int count, const char* pointPattern, const KeyText& text,
                                               DataCurve* curve) {
  unsigned added = 0;
  for (int i = 0; i < count; ++i) {
    char key[32];
    // The pattern must hold a single %d: "L%d" gives L0, L1 and so on.
    std::snprintf(key, sizeof key, pointPattern, i);
    char value[128];
    // A missing key ends the reading, so a count larger than the stored points does no more than
    // one extra lookup. A point that cannot be parsed is skipped and the next one is tried.
    if (!text(key, value, sizeof value)) break;
    float x = 0, y = 0;
    if (!ScanPoint(value, &x, &y)) continue;
    curve->AddPoint(x, y, 0);
    ++added;
  }
  return added;
}

int KalimoEngineRhinomanometry::OpenDocument(const char* path, int multi) {
  // LoadDocument adds points without emptying the curves first, so they have to be empty before a
  // document is read.
  ClearGraphs();
  EmptyCurves();
  return KalimoEngineMeasure::OpenDocument(path, multi);
}

int KalimoEngineRhinomanometry::CloseDocument() {
  ClearGraphs();
  EmptyCurves();
  // The session is asked for and ended before its mark is cleared. After that the nostril and the
  // plotting flag return to their starting state for the next document.
  if (IsSessionRunning()) EndRecorderSession();
  sessionMark_ = 0;
  nostril_ = kRight;
  plotting_ = 0;
  return KalimoEngineMeasure::CloseDocument();
}

int KalimoEngineRhinomanometry::LoadDocument(DataArchive& archive) {
  // The base reads the archive first; the keys below are looked up afterwards. StoreDocument runs
  // the other way round.
  const int result = KalimoEngineMeasure::LoadDocument(archive);
  const struct {
    const char* countKey;
    const char* pointKey;
    DataCurve* curve;
  } curves[] = {{"CNTLEFT", "L%d", &left_}, {"CNTRIGHT", "R%d", &right_}};
  for (const auto& c : curves) {
    int count = 0;
    // Without a count the curve is left as it is and the other one is still tried.
    if (!GetDocInt(c.countKey, &count)) continue;
    ReadCurve(count, c.pointKey,
              [this](const char* key, char* out, std::size_t size) { return GetDocText(key, out, size) != 0; },
              c.curve);
  }
  float value = 0;
  // A value in the document replaces the current reference, a missing one leaves it in force.
  if (GetDocFloat("REFERENCE", &value)) references_.isc = Reference(value);
  if (GetDocFloat("RADIUS", &value)) references_.radius = Reference(value);
  return result;
}

int KalimoEngineRhinomanometry::StoreDocument(DataArchive& archive) {
  const struct {
    const char* countKey;
    const char* pointKey;
    const DataCurve* curve;
  } curves[] = {{"CNTLEFT", "L%d", &left_}, {"CNTRIGHT", "R%d", &right_}};
  for (const auto& c : curves) {
    const unsigned n = c.curve->GetCount();
    SetDocInt(c.countKey, static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, c.pointKey, static_cast<int>(i));
      float x = 0, y = 0;
      c.curve->GetPoint(i, &x, &y);
      // Six decimals for each coordinate: (-150.5, 300) becomes "-150.500000,300.000000". The left
      // curve's negated pressure is written as it stands and read back the same way, so no sign is
      // turned in either direction.
      SetDocText(key, "%f,%f", static_cast<double>(x), static_cast<double>(y));
    }
  }
  SetDocFloat("REFERENCE", references_.isc);
  SetDocFloat("RADIUS", references_.radius);
  // The base comes last, once all the keys have been set.
  return KalimoEngineMeasure::StoreDocument(archive);
}

// ---- the real-time feed ----

int KalimoEngineRhinomanometry::OnRealtimeBlock() {
  int nafCount = 0, iopCount = 0, sgpCount = 0;
  const short* naf = GetRealtimeBuffer(kNasalFlow, &nafCount);
  const short* iop = GetRealtimeBuffer(kIntraOral, &iopCount);
  const short* sgp = GetRealtimeBuffer(kSubGlottal, &sgpCount);
  // A channel the block lacks gives neither a live point nor a point.
  if (naf == nullptr || iop == nullptr || sgp == nullptr) return 1;
  // The channels may differ in length; only the samples that all three have are used.
  int n = nafCount;
  if (iopCount < n) n = iopCount;
  if (sgpCount < n) n = sgpCount;
  if (n <= 0) return 1;
  GraphPressureFlow* graph = GetGraph();
  // The difference of two 16-bit pressures needs more than 16 bits.
  const auto pressureAt = [&](int i) { return static_cast<int>(sgp[i]) - static_cast<int>(iop[i]); };
  // The live point is the last common sample, not a mean, and it moves whether or not plotting is
  // on.
  if (graph != nullptr) graph->SetLivePoint(static_cast<float>(naf[n - 1]), static_cast<float>(pressureAt(n - 1)));
  if (graph == nullptr || !plotting_) return 1;
  const bool left = nostril_ == kLeft;
  AddBlockMeans(naf, iop, sgp, n, left, left ? &left_ : &right_);
  // The graph holds copies, so the longer curve has to be handed over again. The results wait
  // until plotting is switched off.
  graph->SetCurves(&right_, &left_);
  return 1;
}

int KalimoEngineRhinomanometry::AddBlockMeans(const short* naf, const short* iop, const short* sgp, int n, bool left,
                                              DataCurve* curve) {
  if (naf == nullptr || iop == nullptr || sgp == nullptr || curve == nullptr) return 0;
  int added = 0;
  // Whole groups only: a partial group at the end would be a mean of fewer samples.
  for (int start = 0; start + kGroupSamples <= n; start += kGroupSamples) {
    // On Windows a long has 32 bits. A pressure difference is at most 65535 in size, so a sum
    // holds up to 32768 samples; a group must not grow beyond that.
    long flowSum = 0, pressureSum = 0;
    for (int i = start; i < start + kGroupSamples; ++i) {
      flowSum += naf[i];
      // In int: the difference of two 16-bit pressures needs 17 bits.
      pressureSum += static_cast<int>(sgp[i]) - static_cast<int>(iop[i]);
    }
    const float flow = static_cast<float>(flowSum) / kGroupSamples;
    const float pressure = static_cast<float>(pressureSum) / kGroupSamples;
    // A left point of pressure 150 and flow 300 is stored as (-150, 300), which puts the left
    // nostril's outward breath in the upper left quadrant, opposite the right one's.
    curve->AddPoint(left ? -pressure : pressure, flow, 0);
    ++added;
  }
  return added;
}

// ---- commands ----

void KalimoEngineRhinomanometry::StartSession() {
  // A second start during a session is ignored, so the recorder is not launched twice.
  if (IsSessionRunning()) return;
  LaunchRecorder(kRecorderChannels, kRecorderBlocks);
  // Set even when no recorder started, so that Stop ends the attempt.
  const std::uint32_t now = torvi::TickCountMs();
  // 0 is kept for "no session", so a tick count that happens to be 0 is stored as 1.
  sessionMark_ = now != 0 ? now : 1;
  SetModified(1);
}

void KalimoEngineRhinomanometry::StopSession() {
  if (!IsSessionRunning()) return;
  EndRecorderSession();
  // Cleared after the session has ended. The nostril and the plotting flag are not touched here.
  sessionMark_ = 0;
}

void KalimoEngineRhinomanometry::SelectNostril(int nostril) {
  if (!IsSessionRunning()) return;
  // Plotting goes off with the change, so blocks add nothing to the new nostril's curve until the
  // plot command is given again. Nothing is computed at this point.
  plotting_ = 0;
  nostril_ = nostril;
}

void KalimoEngineRhinomanometry::Calibrate() { SendRecorderHardwareSetting(FourCC("oaf "), -1); }

void KalimoEngineRhinomanometry::OnProgramCommand(int index) {
  switch (index) {
    case 0: StartSession(); break;
    case 1: StopSession(); break;
    case 2: SelectNostril(kRight); break;
    case 3: SelectNostril(kLeft); break;
    case 4: plotting_ = 1; break;
    case 5:
      // The flag goes down first, then the results are taken from the curves as they now stand.
      // Apart from a rebuild of the pages or a change of the references, this is where they are
      // refreshed.
      plotting_ = 0;
      ComputeResults();
      break;
    // Taken here without effect, so the base does not receive it.
    case 6: break;
    case 7: Calibrate(); break;
    default: KalimoEngineMeasure::OnProgramCommand(index); break;
  }
}

void KalimoEngineRhinomanometry::OnUpdateCommandUI(CCmdUI* state) {
  if (state == nullptr) return;
  const bool session = IsSessionRunning();
  switch (state->m_nID) {
    case kCmdStartSession:
      // Start and Stop both stay enabled; the check mark alone shows which state holds. Each case
      // that returns here keeps the base from setting the item again.
      state->Enable(TRUE);
      state->SetCheck(session ? 1 : 0);
      return;
    case kCmdStopSession:
      state->Enable(TRUE);
      state->SetCheck(session ? 0 : 1);
      return;
    case kCmdRightNostril:
    case kCmdLeftNostril: {
      state->Enable(session ? TRUE : FALSE);
      const int nostril = state->m_nID == kCmdRightNostril ? kRight : kLeft;
      state->SetCheck(nostril_ == nostril ? 1 : 0);
      return;
    }
    case kCmdPlot:
      state->Enable(session ? TRUE : FALSE);
      state->SetCheck(plotting_ ? 1 : 0);
      return;
    case kCmdDoNotPlot:
      state->Enable(session ? TRUE : FALSE);
      state->SetCheck(plotting_ ? 0 : 1);
      return;
    case kCmdCalibrate:
      // Calibration is offered only in a session with plotting off.
      state->Enable(session && !plotting_ ? TRUE : FALSE);
      return;
    default: break;
  }
  KalimoEngineMeasure::OnUpdateCommandUI(state);
}

// ---- menus ----

void KalimoEngineRhinomanometry::AppendCommand(CMenu* menu, UINT id, int textId, UINT flags) {
  // The loaded string is a temporary that lives until the call ends; that is enough, because
  // AppendMenu copies the text.
  menu->AppendMenu(MF_STRING | flags, id, LoadText(textId).c_str());
}

void KalimoEngineRhinomanometry::AddFileMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    AppendCommand(menu, kCmdStartSession, kRecordText);
    AppendCommand(menu, kCmdStopSession, kStopText);
  }
  // The base adds its items after the program's own, and it is called for a null menu too.
  KalimoEngineMeasure::AddFileMenuItems(menu);
}

void KalimoEngineRhinomanometry::AddActionMenuItems(CMenu* menu) {
  if (menu != nullptr) {
    AppendCommand(menu, kCmdCalibrate, kCalibrateText);
    menu->AppendMenu(MF_SEPARATOR);
    AppendCommand(menu, kCmdRightNostril, kRightText);
    AppendCommand(menu, kCmdLeftNostril, kLeftText);
    menu->AppendMenu(MF_SEPARATOR);
    AppendCommand(menu, kCmdPlot, kPlotText);
    AppendCommand(menu, kCmdDoNotPlot, kDoNotPlotText);
  }
  KalimoEngineMeasure::AddActionMenuItems(menu);
}

void KalimoEngineRhinomanometry::AddProgramContextItems(CMenu* menu, int, int row, int) {
  // The table's row gets no items of the program.
  if (row != kGraphRow) return;
  // What comes first depends on the state: recording without a session, the end of plotting while
  // it runs, calibration and stop in between.
  if (!IsSessionRunning()) {
    AppendCommand(menu, kCmdStartSession, kRecordText);
  } else if (plotting_) {
    AppendCommand(menu, kCmdDoNotPlot, kDoNotPlotText);
  } else {
    AppendCommand(menu, kCmdCalibrate, kCalibrateText);
    AppendCommand(menu, kCmdStopSession, kStopText);
  }
  AppendCommand(menu, kCmdPlot, kPlotText);
  // Only the nostril not in use is offered.
  if (nostril_ == kRight)
    AppendCommand(menu, kCmdLeftNostril, kLeftText);
  else
    AppendCommand(menu, kCmdRightNostril, kRightText);
  menu->AppendMenu(MF_SEPARATOR);
}

// ---- the reference page ----

void KalimoEngineRhinomanometry::AddReferencePage(CDlgKalimoPropertySheet* sheet) {
  // The engine owns the page and the sheet receives a bare pointer, so the page must outlive the
  // sheet's use of it. A new page replaces and destroys the one before. It edits references_, a
  // member of the engine, through the address given here.
  referencePage_ = std::make_unique<CDlgPropRefRhino>(&references_);
  if (sheet != nullptr) sheet->AddPage(referencePage_.get());
}

void KalimoEngineRhinomanometry::AddProgramOptionPages(CDlgKalimoPropertySheet* sheet) { AddReferencePage(sheet); }

void KalimoEngineRhinomanometry::DeleteProgramPages() { referencePage_.reset(); }

int KalimoEngineRhinomanometry::AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) {
  // Only the graph and the table in the first column of page 0 lead to the reference page; the
  // base adds its own pages in any case.
  if (page == 0 && column == 0 && (row == kGraphRow || row == kTableRow)) AddReferencePage(sheet);
  return KalimoEngineMeasure::AddPropertyPages(sheet, page, row, column);
}

int KalimoEngineRhinomanometry::OnOptionsApply() {
  if (references_.changed) {
    // Applied once: a later Cancel, or another sheet, finds nothing new.
    references_.changed = 0;
    if (GraphPressureFlow* graph = GetGraph()) {
      graph->SetIscReference(references_.isc);
      graph->SetBromsRadius(references_.radius);
    }
    // The number of columns depends on which references are above 0, so the table is made anew and
    // then filled. The recorded points are unchanged; the results are taken from them again with
    // the new references.
    BuildResultsTable();
    ComputeResults();
    SetModified(1);
  }
  return KalimoEngineMeasure::OnOptionsApply();
}
