#include "TimbrixPages.h"

#include <algorithm>

#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "GraphSignalTicked.h"
#include "GraphZone.h"

namespace {

template <typename T>
void DeleteIfLive(T*& graph) {
  if (graph != nullptr && Graph::IsRegistered(graph)) delete graph;
  graph = nullptr;
}

void ScaleFromChannel(GraphSignal* graph, const char* unit, FOURCC code) {
  float low = 0, high = 0;
  DataSignal::GetTypeDefaults(code, &low, &high);
  // The oscillogram turns its bounds into sample codes, which saturate beyond the signal's own
  // range (a derived F0 of range 140 Hz on a 2000 Hz scale would be drawn fourteen times too high).
  const DataSignal* signal = graph->GetSignal();
  if (signal != nullptr && signal->GetRange() > 0) {
    high = std::min(high, signal->GetRange());
    low = std::max(low, -signal->GetRange());
  }
  if (!(high > low)) {
    low = -1;
    high = 1;
  }
  graph->SetVerticalScale(unit, low, high);
  graph->EnableSelection();
}

GraphArray* NewTable(const TimbrixRowFormat* rows, int count) {
  auto* table = new GraphArray(count + 1, 2);
  for (int k = 0; k < count; ++k) table->SetCell(k + 1, 0, "%s", rows[k].title);
  return table;
}

void FillCurve(DataCurve& curve, const std::vector<std::pair<float, float>>& points, bool sorted) {
  for (const auto& [x, y] : points) curve.AddPoint(x, y, sorted ? 1 : 0);
}

}  // namespace

void FillTable(GraphArray* table, const char* headerFormat, const char* headerName, float s, float e,
               const TimbrixRowFormat* rows, const double* values, int count) {
  if (table == nullptr) return;
  table->SetCell(0, 1, headerFormat, headerName, s, e);
  for (int k = 0; k < count && k + 1 < table->GetRows(); ++k)
    table->SetCell(k + 1, 1, "%s", FormatMeasure(rows[k].format, values[k]).c_str());
}

TimbrixPages::TimbrixPages(DisplayManager& manager) : manager_(manager) {}

TimbrixPages::~TimbrixPages() { Free(); }

void TimbrixPages::Free() {
  if (zone_ != nullptr && Graph2D::IsMarkerRegistered(zone_)) delete zone_;
  zone_ = nullptr;
  for (int page = 0; page < manager_.GetPageCount(); ++page)
    for (int row = 0; row < manager_.GetRowCount(page); ++row)
      for (int column = 0; column < manager_.GetColumnCount(page, row); ++column)
        manager_.SetGraph(page, row, column, nullptr, FALSE);
  DeleteIfLive(speechGraph_);
  DeleteIfLive(f0Graph_);
  DeleteIfLive(intensityGraph_);
  DeleteIfLive(airflowGraph_);
  DeleteIfLive(f0Table_);
  DeleteIfLive(intensityTable_);
  DeleteIfLive(airflowTable_);
  DeleteIfLive(noiseTable_);
  DeleteIfLive(distribution_);
  DeleteIfLive(scatter_);
  DeleteIfLive(spectrum_);
}

void TimbrixPages::Build(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                         const PitchPeriod* periods, int periodCount) {
  Free();
  BuildSignalPage(speech, f0, intensity, airflow, periods, periodCount);
  BuildResultsPage(airflow != nullptr);
  manager_.SetPage(2, "", 1, 1, TRUE);
  manager_.SetRowLabel(2, 0, "%s", "Radar diagram");
}

void TimbrixPages::BuildSignalPage(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                                   const PitchPeriod* periods, int periodCount) {
  const int rows = 3 + (airflow != nullptr ? 1 : 0);
  manager_.SetPage(0, "", rows, 1, TRUE);
  if (speech != nullptr) {
    speechGraph_ = new GraphSignalTicked(speech, 0, 1, 1);
    ScaleFromChannel(speechGraph_, "", FourCC("wave"));
    speechGraph_->SetPeriods(periodCount, periods);
    manager_.SetRowGraph(0, 0, speechGraph_, FALSE);
  }
  if (f0 != nullptr) {
    f0Graph_ = new GraphSignal(f0, FALSE);
    ScaleFromChannel(f0Graph_, "Hz", FourCC("f0  "));
    manager_.SetRowGraph(0, 1, f0Graph_, FALSE);
  }
  if (intensity != nullptr) {
    intensityGraph_ = new GraphSignal(intensity, FALSE);
    ScaleFromChannel(intensityGraph_, "dB", FourCC("int "));
    manager_.SetRowGraph(0, 2, intensityGraph_, FALSE);
  }
  if (airflow != nullptr) {
    airflowGraph_ = new GraphSignal(airflow, FALSE);
    ScaleFromChannel(airflowGraph_, "dm3/s", FourCC("oaf "));
    manager_.SetRowGraph(0, 3, airflowGraph_, FALSE);
  }
  const char* titles[] = {"Wave", "Fundamental frequency", "Intensity", "Oral airflow"};
  for (int row = 0; row < rows; ++row) manager_.SetRowLabel(0, row, "%s", titles[row]);
}

void TimbrixPages::BuildResultsPage(bool withAirflow) {
  manager_.SetPage(1, "", 0, 0, TRUE);
  int row = manager_.AddRow(1, 2, TRUE, FALSE);
  distribution_ = new GraphDistrib();
  manager_.SetGraph(1, row, 0, distribution_, FALSE);
  manager_.SetLabel(1, row, 0, "%s", "F0 distribution");
  DataCurve empty;
  scatter_ = new GraphCurve("Hz", "Hz", &empty, 3, 1);
  scatter_->SetHorizontalScale("Hz", 0, 2000);
  scatter_->SetVerticalScale("Hz", 0, 2000);
  manager_.SetGraph(1, row, 1, scatter_, FALSE);
  manager_.SetLabel(1, row, 1, "%s", "F0 scatterplots");

  row = manager_.AddRow(1, withAirflow ? 3 : 2, TRUE, FALSE);
  f0Table_ = NewTable(kF0Table, kF0Rows);
  manager_.SetGraph(1, row, 0, f0Table_, FALSE);
  manager_.SetLabel(1, row, 0, "%s", "F0 statistics");
  intensityTable_ = NewTable(kIntensityTable, kIntensityRows);
  manager_.SetGraph(1, row, 1, intensityTable_, FALSE);
  manager_.SetLabel(1, row, 1, "%s", "Intensity statistics");
  if (withAirflow) {
    airflowTable_ = NewTable(kAirflowTable, kAirflowRows);
    manager_.SetGraph(1, row, 2, airflowTable_, FALSE);
    manager_.SetLabel(1, row, 2, "%s", "Airflow statistics");
  }

  row = manager_.AddRow(1, 2, TRUE, FALSE);
  noiseTable_ = NewTable(kNoiseTable, kNoiseRows);
  manager_.SetGraph(1, row, 0, noiseTable_, FALSE);
  manager_.SetLabel(1, row, 0, "%s", "Noise statistics");
  spectrum_ = new GraphCurve("dB", "Hz", &empty, 1, 1);
  spectrum_->SetHorizontalScale("Hz", 0, 6000);
  spectrum_->SetVerticalScale("dB", -10, 70);
  manager_.SetGraph(1, row, 1, spectrum_, FALSE);
  manager_.SetLabel(1, row, 1, "%s", "Mean spectrum");
  manager_.LayoutPage(1);
}

void TimbrixPages::SetZone(float s, float w) {
  if (zone_ != nullptr && Graph2D::IsMarkerRegistered(zone_)) delete zone_;
  zone_ = new GraphZone("Zone", s, w, "ms");
}

void TimbrixPages::Show(const TimbrixResults& r) {
  const char* zone = "%s [%.0f;%.0f ms]";
  FillTable(f0Table_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kF0Table, r.f0, kF0Rows);
  FillTable(intensityTable_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kIntensityTable, r.intensity,
            kIntensityRows);
  FillTable(noiseTable_, zone, "Noise analysis", r.zoneStart, r.zoneEndUnclamped, kNoiseTable, r.noise, kNoiseRows);
  FillTable(airflowTable_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kAirflowTable, r.airflow, kAirflowRows);
  for (GraphArray* t : {f0Table_, intensityTable_, noiseTable_, airflowTable_})
    if (t != nullptr) t->Invalidate(1);

  if (distribution_ != nullptr && !r.distribution.empty()) {
    DataCurve points;
    FillCurve(points, r.distribution, true);
    distribution_->SetCurve(&points, FourCC("f0  "), r.zoneStart, r.zoneEndUnclamped, 2, 10);
    distribution_->Invalidate(1);
  }
  if (scatter_ != nullptr) {
    DataCurve points;
    FillCurve(points, r.scatter, false);
    scatter_->SetCurve(0, "Hz", "Hz", &points, 3, 1);
    scatter_->SetHorizontalScale("Hz", r.scatterMin, r.scatterMax);
    scatter_->SetVerticalScale("Hz", r.scatterMin, r.scatterMax);
    scatter_->Invalidate(1);
  }
  if (spectrum_ != nullptr && !r.spectrum.empty()) {
    DataCurve points;
    FillCurve(points, r.spectrum, true);
    spectrum_->SetCurve(0, "dB", "Hz", &points, 1, 1);
    spectrum_->SetHorizontalScale("Hz", 0, r.spectrumMaxHz);
    spectrum_->SetVerticalScale("dB", -10, 70);
    spectrum_->Invalidate(1);
  }
}
