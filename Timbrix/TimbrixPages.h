// The three display pages of the voice quality profile: signals (ticked speech oscillogram, F0,
// intensity, oral airflow), results (F0 distribution and scatter plot; F0, intensity and airflow
// statistics; noise statistics and mean spectrum) and the radar page, whose graph is placed by
// the radar's own code. The graphs are placed as not owned: the pages free them themselves.
#pragma once

#include <string>

#include "DisplayManager.h"
#include "TimbrixMeasures.h"

class GraphArray;
class GraphCurve;
class GraphDistrib;
class GraphSignal;
class GraphSignalTicked;
class GraphZone;

class TimbrixPages {
 public:
  explicit TimbrixPages(DisplayManager& manager);
  ~TimbrixPages();
  TimbrixPages(const TimbrixPages&) = delete;
  TimbrixPages& operator=(const TimbrixPages&) = delete;

  // Pages 0 to 2 over the signals (borrowed; null ones leave their row out or empty).
  void Build(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
             const PitchPeriod* periods, int periodCount);
  // The analysis zone [s, s + w] on every "ms" axis, replacing the previous one.
  void SetZone(float s, float w);
  // Writes every table cell, the distribution, the scatter plot and the mean spectrum.
  void Show(const TimbrixResults& results);
  void Free();

  GraphArray* GetF0Table() const { return f0Table_; }
  GraphArray* GetIntensityTable() const { return intensityTable_; }
  GraphArray* GetNoiseTable() const { return noiseTable_; }
  GraphArray* GetAirflowTable() const { return airflowTable_; }
  GraphSignalTicked* GetSpeechGraph() const { return speechGraph_; }
  GraphZone* GetZone() const { return zone_; }

 private:
  void BuildSignalPage(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                       const PitchPeriod* periods, int periodCount);
  void BuildResultsPage(bool withAirflow);

  DisplayManager& manager_;
  GraphSignalTicked* speechGraph_ = nullptr;
  GraphSignal* f0Graph_ = nullptr;
  GraphSignal* intensityGraph_ = nullptr;
  GraphSignal* airflowGraph_ = nullptr;
  GraphArray* f0Table_ = nullptr;
  GraphArray* intensityTable_ = nullptr;
  GraphArray* airflowTable_ = nullptr;
  GraphArray* noiseTable_ = nullptr;
  GraphDistrib* distribution_ = nullptr;
  GraphCurve* scatter_ = nullptr;
  GraphCurve* spectrum_ = nullptr;
  GraphZone* zone_ = nullptr;
};

// One table: the header's right cell and the values in their formats ("-" when undefined).
void FillTable(GraphArray* table, const char* headerFormat, const char* headerName, float s, float e,
               const TimbrixRowFormat* rows, const double* values, int count);
