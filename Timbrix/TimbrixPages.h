// The three display pages of the voice quality profile: signals (ticked speech oscillogram, F0,
// intensity, oral airflow), results (F0 distribution and scatter plot; F0, intensity and airflow
// statistics; noise statistics and mean spectrum) and the radar of voice indices. What each page
// shows follows the program's settings. The graphs are placed as not owned: the pages delete
// those that still exist themselves. The signal rows are placed by the engine, as every program's.
#pragma once

#include <string>

#include "ChannelScale.h"
#include "DisplayManager.h"
#include "TimbrixMeasures.h"
#include "TimbrixSettings.h"

class GraphArray;
class KalimoEngine;
class GraphCurve;
class GraphDistrib;
class GraphMDVP;
class GraphSignal;
class GraphSignalTicked;

class TimbrixPages {
 public:
  // The signals of the signal page (borrowed; a null one leaves its row empty).
  struct Signals {
    DataSignal* speech = nullptr;
    DataSignal* f0 = nullptr;
    DataSignal* intensity = nullptr;
    DataSignal* airflow = nullptr;
    const PitchPeriod* periods = nullptr;
    int periodCount = 0;
    // The stored vertical scales of speech, F0, intensity and oral airflow; an automatic end
    // (-FLT_MAX or FLT_MAX), or no scales, fits the signal's own range.
    const ChannelScale* scales = nullptr;
  };
  // Rows of the signal page.
  enum Curve { kSpeech, kF0, kIntensity, kAirflow, kCurveCount };

  TimbrixPages(DisplayManager& manager, KalimoEngine& engine);
  ~TimbrixPages();
  TimbrixPages(const TimbrixPages&) = delete;
  TimbrixPages& operator=(const TimbrixPages&) = delete;

  // Pages 0 to 2 over the signals with the built-in settings; the oral-airflow row and table
  // when there is an airflow signal.
  void Build(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
             const PitchPeriod* periods, int periodCount);

  // Page by page, as the settings say. airflowRow: the oral-airflow row is shown.
  void BuildSignalPage(const TimbrixPageSettings& settings, bool airflowRow, const Signals& signals);
  void BuildResultsPage(const TimbrixPageSettings& settings, bool airflowRow);
  void BuildRadarPage(const TimbrixPageSettings& settings, bool airflowRow);
  void FreeSignalPage();
  void FreeResultsPage();
  void FreeRadarPage();
  void Free();
  // Row labels of the signal page: each shown curve's title on its row.
  void UpdateTitles();

  // Writes every shown table row, the distribution, the scatter plot, the mean spectrum and the
  // radar's values.
  void Show(const TimbrixResults& results, const TimbrixPageSettings& settings, bool airflowRow);
  void Show(const TimbrixResults& results);

  GraphArray* GetF0Table() const { return f0Table_; }
  GraphArray* GetIntensityTable() const { return intensityTable_; }
  GraphArray* GetNoiseTable() const { return noiseTable_; }
  GraphArray* GetAirflowTable() const { return airflowTable_; }
  GraphDistrib* GetDistribution() const { return distribution_; }
  GraphCurve* GetScatterPlot() const { return scatter_; }
  GraphCurve* GetSpectrum() const { return spectrum_; }
  GraphMDVP* GetRadar() const { return radar_; }
  GraphSignalTicked* GetSpeechGraph() const { return speechGraph_; }
  GraphSignal* GetCurveGraph(Curve curve) const;
  // The row a curve occupies on the signal page, -1 when it is not shown.
  int GetCurveRow(Curve curve) const { return curveRows_[curve]; }
  static const char* CurveTitle(Curve curve);

 private:
  DisplayManager& manager_;
  KalimoEngine& engine_;
  GraphSignalTicked* speechGraph_ = nullptr;
  GraphSignal* f0Graph_ = nullptr;
  GraphSignal* intensityGraph_ = nullptr;
  GraphSignal* airflowGraph_ = nullptr;
  int curveRows_[kCurveCount] = {-1, -1, -1, -1};
  GraphArray* f0Table_ = nullptr;
  GraphArray* intensityTable_ = nullptr;
  GraphArray* airflowTable_ = nullptr;
  GraphArray* noiseTable_ = nullptr;
  GraphDistrib* distribution_ = nullptr;
  GraphCurve* scatter_ = nullptr;
  GraphCurve* spectrum_ = nullptr;
  GraphMDVP* radar_ = nullptr;
};

// One table: the header's right cell and the values of the shown rows in their formats ("-" when
// undefined); a hidden row is left out and the rows below move up. Null shown flags: every row.
void FillTable(GraphArray* table, const char* headerFormat, const char* headerName, float s, float e,
               const TimbrixRowFormat* rows, const double* values, int count, const int* shown = nullptr);
