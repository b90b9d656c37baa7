/*
 * Builds three display pages, signals on page 0, tables and plots on page 1 and the radar on page
 * 2, and fills them with the results of an analysis zone. Build lays out the graphs from the
 * built-in settings and the signals at hand; Show then writes a TimbrixResults into the graphs
 * that exist. A null graph pointer means that the graph was left out. Each page is emptied in the
 * DisplayManager before its graphs are deleted, and each page's build step frees the page first.
 */
#include "TimbrixPages.h"

#include <algorithm>
#include <cfloat>

#include "GraphArray.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "GraphMDVP.h"
#include "GraphSignalTicked.h"
#include "KalimoEngine.h"

namespace {

// The pointer comes by reference so that it ends up null in either case. A graph no longer
// registered is taken as already gone, and deleting it again would be a double delete.
template <typename T>
void DeleteIfLive(T*& graph) {
  if (graph != nullptr && Graph::IsRegistered(graph)) delete graph;
  graph = nullptr;
}

// An automatic end fits the signal's own range: a derived F0 of at most 140 Hz on the channel's
// 2000 Hz scale would be a flat line at the bottom.
KalimoEngine::RowScale FittedScale(FOURCC code, const char* unit, const ChannelScale* stored) {
  return {code, unit, stored, KalimoEngine::ScalePolicy::kSignalRange};
}

int ShownCount(const int* shown, int count) {
  int n = 0;
  for (int k = 0; k < count; ++k) n += shown[k] != 0 ? 1 : 0;
  return n;
}

// Row 0 is left for the header that FillTable writes, hence the extra row: 3 titles shown out of 7
// give a table of 4 rows. Column 0 gets the titles and column 1 waits for the values. The caller
// takes ownership.
GraphArray* NewTable(const char (*titles)[80], const int* shown, int count) {
  auto* table = new GraphArray(ShownCount(shown, count) + 1, 2);
  int row = 1;
  for (int k = 0; k < count; ++k)
    if (shown[k] != 0) table->SetCell(row++, 0, "%s", titles[k]);
  return table;
}

void FillCurve(DataCurve& curve, const std::vector<std::pair<float, float>>& points, bool sorted) {
  for (const auto& [x, y] : points) curve.AddPoint(x, y, sorted ? 1 : 0);
}

// Empties every cell of a page, so that no graph is left placed there.
void EmptyPage(DisplayManager& manager, int page) {
  // Free also runs before the first build, when the page may not exist yet.
  if (page >= manager.GetPageCount()) return;
  for (int row = 0; row < manager.GetRowCount(page); ++row)
    for (int column = 0; column < manager.GetColumnCount(page, row); ++column)
      manager.SetGraph(page, row, column, nullptr, FALSE);
}

// Page count up to `page`, so that the page can be (re)defined.
void EnsurePage(DisplayManager& manager, int page) {
  while (manager.GetPageCount() <= page) manager.AddPage("", 1, 1, TRUE);
}

}  // namespace

// rows and values are indexed by k over the whole table, while row moves on only for shown
// entries. shown must therefore be the list the table was built with, or values land beside other
// titles: with entry 1 hidden, value 2 goes to row 2. A null shown means that every entry is
// shown.
void FillTable(GraphArray* table, const char* headerFormat, const char* headerName, float s, float e,
               const TimbrixRowFormat* rows, const double* values, int count, const int* shown) {
  if (table == nullptr) return;
  table->SetCell(0, 1, headerFormat, headerName, s, e);
  int row = 1;
  for (int k = 0; k < count && row < table->GetRows(); ++k) {
    if (shown != nullptr && shown[k] == 0) continue;
    // The text goes through "%s" because it can hold a percent sign itself, as a coefficient of
    // variation does, which a format would read as a conversion.
    table->SetCell(row++, 1, "%s", FormatMeasure(rows[k].format, values[k]).c_str());
  }
  table->Invalidate(1);
}

TimbrixPages::TimbrixPages(DisplayManager& manager, KalimoEngine& engine) : manager_(manager), engine_(engine) {}

// Freeing empties the pages through manager_, so the manager must still exist when this object is
// destroyed.
TimbrixPages::~TimbrixPages() { Free(); }

const char* TimbrixPages::CurveTitle(Curve curve) {
  static const char* const titles[kCurveCount] = {"Wave", "Fundamental frequency", "Intensity", "Oral airflow"};
  return titles[curve];
}

GraphSignal* TimbrixPages::GetCurveGraph(Curve curve) const {
  switch (curve) {
    case kSpeech: return speechGraph_;
    case kF0: return f0Graph_;
    case kIntensity: return intensityGraph_;
    case kAirflow: return airflowGraph_;
    default: return nullptr;
  }
}

void TimbrixPages::Free() {
  FreeSignalPage();
  FreeResultsPage();
  FreeRadarPage();
}

void TimbrixPages::FreeSignalPage() {
  EmptyPage(manager_, 0);
  DeleteIfLive(speechGraph_);
  DeleteIfLive(f0Graph_);
  DeleteIfLive(intensityGraph_);
  DeleteIfLive(airflowGraph_);
  std::fill(std::begin(curveRows_), std::end(curveRows_), -1);
}

void TimbrixPages::FreeResultsPage() {
  EmptyPage(manager_, 1);
  DeleteIfLive(f0Table_);
  DeleteIfLive(intensityTable_);
  DeleteIfLive(airflowTable_);
  DeleteIfLive(noiseTable_);
  DeleteIfLive(distribution_);
  DeleteIfLive(scatter_);
  DeleteIfLive(spectrum_);
}

void TimbrixPages::FreeRadarPage() {
  // The list outlives the graph: a rebuilt radar must not show the values of the last zone.
  for (unsigned i = 0; i < GraphMDVP::GetIndexCount(); ++i) {
    std::string name, unit;
    double normality = 0, maximum = 0;
    int display = 0;
    GraphMDVP::GetIndex(i, name, unit, &normality, &maximum, &display);
    // The value is cleared through the live radar, so this has to come before the delete below;
    // the other fields read by GetIndex are not used.
    if (radar_ != nullptr && Graph::IsRegistered(radar_)) radar_->SetIndexValue(name.c_str(), GraphMDVP::kNoValue);
  }
  if (manager_.GetPageCount() > 2 && manager_.GetRowCount(2) > 0) manager_.SetGraph(2, 0, 0, nullptr, FALSE);
  DeleteIfLive(radar_);
}

// A null periods or a count of 0 leaves the speech graph without period marks. A null airflow
// takes away its row, its table and its radar axes, whereas a null speech, F0 or intensity only
// leaves its row without a graph.
void TimbrixPages::Build(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                         const PitchPeriod* periods, int periodCount) {
  Free();
  const TimbrixPageSettings settings = timbrix::BuiltInSettings();
  const bool airflowRow = airflow != nullptr;
  BuildSignalPage(settings, airflowRow, {speech, f0, intensity, airflow, periods, periodCount});
  BuildResultsPage(settings, airflowRow);
  BuildRadarPage(settings, airflowRow);
}

void TimbrixPages::BuildSignalPage(const TimbrixPageSettings& s, bool airflowRow, const Signals& signals) {
  FreeSignalPage();
  EnsurePage(manager_, 0);
  const bool shown[kCurveCount] = {s.displaySpeech != 0, s.displayF0 != 0, s.displayIntensity != 0, airflowRow};
  const int rows = static_cast<int>(std::count(std::begin(shown), std::end(shown), true));
  manager_.SetPage(0, "", rows, 1, TRUE);
  // Rows are handed out in a fixed order to the shown curves only, so a curve's row depends on
  // what is hidden above it: with F0 hidden, speech is row 0 and intensity row 1. curveRows_ keeps
  // the outcome for UpdateTitles.
  int row = 0;
  if (shown[kSpeech]) {
    curveRows_[kSpeech] = row;
    if (signals.speech != nullptr) {
      speechGraph_ = new GraphSignalTicked(signals.speech, 0, s.displayF0Ticks, s.displayAmplitudeTicks);
      engine_.SetSignalRow(
          0, row, speechGraph_, signals.speech, -1.0f,
          FittedScale(FourCC("wave"), "", signals.scales != nullptr ? &signals.scales[kSpeech] : nullptr), &manager_);
      if (signals.periods != nullptr && signals.periodCount > 0)
        speechGraph_->SetPeriods(signals.periodCount, signals.periods);
    }
    // This stands outside the signal test because the page's row count includes the row with or
    // without a signal, and the later curves must not move up into it.
    ++row;
  }
  struct CurveRow {
    Curve curve;
    DataSignal* signal;
    GraphSignal** graph;
    const char* unit;
    FOURCC code;
  };
  const CurveRow curves[] = {{kF0, signals.f0, &f0Graph_, "Hz", FourCC("f0  ")},
                             {kIntensity, signals.intensity, &intensityGraph_, "dB", FourCC("int ")},
                             {kAirflow, signals.airflow, &airflowGraph_, "dm3/s", FourCC("oaf ")}};
  for (const CurveRow& c : curves) {
    if (!shown[c.curve]) continue;
    curveRows_[c.curve] = row;
    if (c.signal != nullptr) {
      *c.graph = new GraphSignal(c.signal, FALSE);
      engine_.SetSignalRow(0, row, *c.graph, c.signal, -1.0f,
                           FittedScale(c.code, c.unit, signals.scales != nullptr ? &signals.scales[c.curve] : nullptr),
                           &manager_);
    }
    ++row;
  }
  UpdateTitles();
}

void TimbrixPages::UpdateTitles() {
  if (manager_.GetPageCount() == 0) return;
  for (int c = 0; c < kCurveCount; ++c)
    if (curveRows_[c] >= 0 && curveRows_[c] < manager_.GetRowCount(0))
      manager_.SetRowLabel(0, curveRows_[c], "%s", CurveTitle(static_cast<Curve>(c)));
}

void TimbrixPages::BuildResultsPage(const TimbrixPageSettings& s, bool airflowRow) {
  FreeResultsPage();
  EnsurePage(manager_, 1);
  // No rows yet (a column count of 0 would be refused, leaving the rows of the last build).
  manager_.SetPage(1, "", 0, 1, TRUE);
  DataCurve empty;
  if (s.showDistribF0 != 0 || s.showPlotsF0 != 0) {
    // The comparisons count as 0 or 1, so the row gets as many columns as there are plots shown.
    // With both, the distribution takes column 0 and the scatterplot column 1; alone, the
    // scatterplot takes column 0, because column moves on only after a distribution is placed.
    const int row = manager_.AddRow(1, (s.showDistribF0 != 0) + (s.showPlotsF0 != 0), TRUE, FALSE);
    int column = 0;
    if (s.showDistribF0 != 0) {
      distribution_ = new GraphDistrib();
      manager_.SetGraph(1, row, column, distribution_, FALSE);
      manager_.SetLabel(1, row, column++, "%s", "F0 distribution");
    }
    if (s.showPlotsF0 != 0) {
      scatter_ = new GraphCurve("Hz", "Hz", &empty, 3, 1);
      scatter_->SetHorizontalScale("Hz", 0, 2000);
      scatter_->SetVerticalScale("Hz", 0, 2000);
      manager_.SetGraph(1, row, column, scatter_, FALSE);
      manager_.SetLabel(1, row, column, "%s", "F0 scatterplots");
    }
  }

  struct Table {
    bool show;
    GraphArray** table;
    const char (*titles)[80];
    const int* shown;
    int count;
    const char* label;
  };
  const Table tables[] = {
      {s.showStatF0 != 0, &f0Table_, s.f0RowTitles, s.showIndexF0, kF0Rows, "F0 statistics"},
      {s.showStatInt != 0, &intensityTable_, s.intRowTitles, s.showIndexInt, kIntensityRows, "Intensity statistics"},
      {s.showStatOAF != 0 && airflowRow, &airflowTable_, s.oafRowTitles, s.showIndexOAF, kAirflowRows,
       "Airflow statistics"},
  };
  const int columns = static_cast<int>(std::count_if(std::begin(tables), std::end(tables), [](const Table& t) {
    return t.show;
  }));
  if (columns > 0) {
    const int row = manager_.AddRow(1, columns, TRUE, FALSE);
    int column = 0;
    for (const Table& t : tables) {
      if (!t.show) continue;
      *t.table = NewTable(t.titles, t.shown, t.count);
      manager_.SetGraph(1, row, column, *t.table, FALSE);
      manager_.SetLabel(1, row, column++, "%s", t.label);
    }
  }

  if (s.showStatNoise != 0 || s.showSpectrum != 0) {
    const int row = manager_.AddRow(1, (s.showStatNoise != 0) + (s.showSpectrum != 0), TRUE, FALSE);
    int column = 0;
    if (s.showStatNoise != 0) {
      noiseTable_ = NewTable(s.noiseRowTitles, s.showIndexNoise, kNoiseRows);
      manager_.SetGraph(1, row, column, noiseTable_, FALSE);
      manager_.SetLabel(1, row, column++, "%s", "Noise statistics");
    }
    if (s.showSpectrum != 0) {
      spectrum_ = new GraphCurve("dB", "Hz", &empty, 1, 1);
      spectrum_->SetHorizontalScale("Hz", 0, 6000);
      spectrum_->SetVerticalScale("dB", -10, 70);
      manager_.SetGraph(1, row, column, spectrum_, FALSE);
      manager_.SetLabel(1, row, column, "%s", "Mean spectrum");
    }
  }
  manager_.LayoutPage(1);
}

void TimbrixPages::BuildRadarPage(const TimbrixPageSettings& s, bool airflowRow) {
  FreeRadarPage();
  EnsurePage(manager_, 2);
  manager_.SetPage(2, "", 1, 1, TRUE);
  radar_ = new GraphMDVP();
  manager_.SetRowGraph(2, 0, radar_, FALSE);
  manager_.SetRowLabel(2, 0, "%s", "Radar diagram");
  const unsigned count = std::min<unsigned>(GraphMDVP::GetIndexCount(), kTimbrixRadarIndices);
  for (unsigned b = 0; b < count; ++b) {
    const RadarIndexSetting& r = s.radarIndices[b];
    GraphMDVP::AddIndex(r.name, r.unit, r.normality, r.maximum, r.display);
  }
  // The airflow axes disappear when no oral airflow is shown.
  for (const char* name : {"Glottic leakage", "Mean Oral Airflow"}) {
    // An axis that its setting hides is left as it is; without the display test, a recording with
    // airflow would switch it on.
    for (const RadarIndexSetting& r : s.radarIndices)
      if (std::string(r.name) == name && r.display != 0) radar_->SetIndexDisplay(name, airflowRow ? 1 : 0);
  }
}

// Build takes the same built-in settings, so the shown lists used here match the rows of its
// tables. The presence of the airflow table stands for the airflow row.
void TimbrixPages::Show(const TimbrixResults& r) {
  TimbrixPageSettings settings = timbrix::BuiltInSettings();
  Show(r, settings, airflowTable_ != nullptr);
}

void TimbrixPages::Show(const TimbrixResults& r, const TimbrixPageSettings& s, bool airflowRow) {
  const char* zone = "%s [%.0f;%.0f ms]";
  FillTable(f0Table_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kF0Table, r.f0, kF0Rows, s.showIndexF0);
  FillTable(intensityTable_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kIntensityTable, r.intensity,
            kIntensityRows, s.showIndexInt);
  // The noise header gives the unclamped end: a zone at 900 ms, 200 ms wide, in a recording of
  // 1000 ms reads [900;1100] here and [900;1000] in the F0 table.
  FillTable(noiseTable_, zone, "Noise analysis", r.zoneStart, r.zoneEndUnclamped, kNoiseTable, r.noise, kNoiseRows,
            s.showIndexNoise);
  if (r.hasAirflow)
    FillTable(airflowTable_, zone, "Analysis zone", r.zoneStart, r.zoneEnd, kAirflowTable, r.airflow, kAirflowRows,
              s.showIndexOAF);

  // With no points the distribution drawn last stays, whereas the scatterplot below is set again
  // even when empty.
  if (distribution_ != nullptr && !r.distribution.empty()) {
    DataCurve points;
    FillCurve(points, r.distribution, true);
    // A negative percentage is raised to 0 first, since the cast to unsigned would turn -1 into
    // 4294967295.
    distribution_->SetCurve(&points, FourCC("f0  "), r.zoneStart, r.zoneEndUnclamped, 2,
                            static_cast<unsigned>(std::max(s.percentDistribF0, 0)));
    distribution_->Invalidate(1);
  }
  if (scatter_ != nullptr) {
    DataCurve points;
    FillCurve(points, r.scatter, false);
    scatter_->SetCurve(0, "Hz", "Hz", &points, 3, 1);
    float low = 0, high = 2000;
    if (!r.scatter.empty()) {
      // Both axes span the mean plus and minus percentPlotsF0 percent: a mean of 200 Hz with 20
      // percent gives 160 to 240 Hz.
      low = static_cast<float>(r.scatterMean - r.scatterMean * s.percentPlotsF0 / 100);
      high = static_cast<float>(r.scatterMean + r.scatterMean * s.percentPlotsF0 / 100);
    }
    scatter_->SetHorizontalScale("Hz", low, high);
    scatter_->SetVerticalScale("Hz", low, high);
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

  if (radar_ == nullptr || !Graph::IsRegistered(radar_)) return;
  // The index i reads both r.radar and s.radarIndices, so the two must keep one order; the radar
  // itself is addressed by name.
  for (int i = 0; i < kRadarIndices; ++i) {
    const RadarIndexSetting& setting = s.radarIndices[i];
    if (setting.display == 0) continue;
    // Places 11 and 12 are Glottic leakage and Mean Oral Airflow, which ComputeAirflowStatistics
    // fills.
    if (i >= 11) {
      // The airflow axes only while the oral-airflow row is shown; hidden otherwise.
      if (!airflowRow || !r.hasAirflow) {
        radar_->SetIndexDisplay(setting.name, 0);
        continue;
      }
    }
    if (IsDefined(r.radar[i])) {
      radar_->SetIndexValue(setting.name, r.radar[i]);
    } else {
      // An undefined measure is held as DBL_MAX, which must not reach the axis as a number, so the
      // axis is marked as not available instead.
      radar_->SetIndexDisplay(setting.name, GraphMDVP::kNotAvailable);
    }
  }
  radar_->Invalidate(1);
}
