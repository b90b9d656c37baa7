// The engine of the velum leakage (nasality) program: speech in row 0, the oral and nasal airflows
// in one graph in row 1, the results in row 2. Between "Begin" and "End", or over the selection,
// both airflows are integrated apart for egressive and ingressive flow, giving the volumes and the
// share of nasal air (the aerodynamic nasalance). The nasal airflow may be drawn upside down.
#pragma once

#include <string>

#include "KalimoEngineMeasure.h"

class GraphArray;
class GraphCurve;

class KalimoEngineNasilo : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdNasalReversed = torvi::engine::kCmdProgramFirst + 2;
  // The results table: the interval and the column headers, then oral, nasal, total and nasalance.
  static constexpr int kTableRows = 5;
  static constexpr int kTableColumns = 4;
  enum Row { kOralRow = 1, kNasalRow, kTotalRow, kNasalanceRow };
  enum Column { kEgressive = 1, kIngressive, kTotal };
  // The interval's start meaning "the cursors' interval".
  static constexpr float kCursorInterval = -1;

  KalimoEngineNasilo();
  ~KalimoEngineNasilo() override;

  // The volumes and nasalances over [t0, t1) (swapped when reversed), or over the cursors when t0
  // is kCursorInterval; the values are emptied first, and stay empty without both airflows.
  void ComputeResults(float t0, float t1);
  // The airflow graph of row 1 made again, the nasal airflow upside down when reversed.
  void BuildAirflowGraph();
  void DeleteCursors();
  // The value cells emptied and the results label back to "Results".
  void ClearAll();
  void OnCommand5202();

  // A stored text that the engine shows as data: `value` in place of its one numeric conversion
  // (none when the text has none), each run of percent signs reduced to one. A value that is not
  // a number (nothing measured) shows as "-", and the text ends there: its unit would follow nothing.
  static std::string ShownText(const std::string& stored, double value);
  // A volume (dm3) large enough for the table to show it: a share of a smaller one is "-".
  static bool Measurable(double volume);
  // part of whole in percent, a zero part reading 0 whatever the signs.
  static double Percent(double part, double whole);

  DataSignal* GetSpeech() const { return speech_; }
  DataSignal* GetOralAirflow() const { return oral_; }
  DataSignal* GetNasalAirflow() const { return nasal_; }
  // The graphs while their page holds them, else null.
  GraphCurve* GetAirflowGraph() const;
  GraphArray* GetResultsTable() const;
  int IsNasalReversed() const { return reversed_; }

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void BuildPages() override;
  void UpdateTitles() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  void OnMeasures() override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;
  int OnViewRangeChanged(float start, float end) override;
  int OnSelectionChanged(Graph2D* graph, float start, float end) override;
  int OnManualZone() override;
  int OnOptionsApply() override;
  void OnProgramCommand(int index) override;
  void AddViewMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

 protected:
  void ClearProgram() override;
  void FetchSignals() override;
  void AddProgramContextItems(CMenu* menu, int page, int row, int column) override;

 private:
  // The airflow row of the measure readout: the oral value, nine spaces, the nasal value.
  void ShowAirflowReadout();
  // The airflow graph's vertical scale: the oral airflow's stored scale, fitted to the signal.
  void ScaleAirflowGraph();
  void FreeAirflowGraph();
  void SetResultsLabel(const std::string& text);

  DataSignal* speech_ = nullptr;
  DataSignal* oral_ = nullptr;
  DataSignal* nasal_ = nullptr;
  // Both sit in the grid of the display manager, which deletes them when it goes: they are checked
  // against the graph registry before use.
  GraphCurve* airflowGraph_ = nullptr;
  GraphArray* table_ = nullptr;
  int reversed_ = 1;
  // The label of the results row: "Results", or the egressive nasalance once computed.
  std::string resultsLabel_;
};
