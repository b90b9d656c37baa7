// The engine of the vital capacity (spirometry) program: the oral airflow of one breath in row 0,
// the results in row 1. Between "Begin" and "End" it measures the breath's duration, its total
// volume, the volume of its first second, the mean airflow and the peak flow; the breath is found
// around the flow maximum of the visible window, taken from a selection or set by dragging the
// cursors. Three seconds after a recording starts the recorder is switched to its larger oral
// airflow range.
#pragma once

#include <cstdint>

#include "KalimoEngineMeasure.h"

class GraphArray;

class KalimoEnginePulmeta : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdAutomaticBoundaries = torvi::engine::kCmdProgramFirst + 0;
  // The recorder's oral airflow range is switched once this long after the recording started.
  static constexpr std::uint32_t kRangeDelayMs = 3000;
  // The larger of the board recorder's two oral airflow ranges (10 dm3/s against 2 dm3/s).
  static constexpr int kLargeAirflowRange = 1;
  // The results table: a header row and a value row, a corner column and five measures.
  static constexpr int kTableRows = 2;
  static constexpr int kTableColumns = 6;
  enum Column { kDuration = 1, kTotalVolume, kFirstSecondVolume, kMeanAirflow, kPeakFlow };

  KalimoEnginePulmeta();
  ~KalimoEnginePulmeta() override;

  // Where the straight line between two physical values meets zero, as a fraction of the step
  // from a to b: 0 when a is 0, 1 when b is 0, 0 when both have the same sign.
  static float ZeroCrossing(float a, float b);
  // The breath around time t (ms) of `count` samples at `rate` Hz whose code `zero` stands for no
  // flow (a code at or above it counts as outflow): from the last rising crossing of zero before
  // t to the first falling one after it, each interpolated between its two samples. A flow that
  // stays positive runs the zone to the first or the last sample. False for 2 samples or fewer.
  static bool FindBreathZone(const short* codes, unsigned count, unsigned rate, short zero, float t, float* begin,
                             float* end);
  static bool FindBreathZone(const DataSignal& signal, float t, float* begin, float* end);

  // The five measures between the cursors into the value row; a zone of zero length leaves the
  // table as it was, a missing cursor leaves the values empty.
  void ComputeResults();
  void DeleteCursors();
  // The value cells emptied.
  void ClearAll();
  // The breath around the flow maximum of the visible window (command 5200).
  void OnCommand5200();

  DataSignal* GetAirflow() const { return airflow_; }
  // The results table while its page holds it, else null.
  GraphArray* GetResultsTable() const;
  int GetRangeAction() const { return rangeAction_; }

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void BuildPages() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnCursorMoved(GraphMarker* marker) override;
  void OnRecord() override;
  int OnManualZone() override;
  void OnProgramCommand(int index) override;
  void AddActionMenuItems(CMenu* menu) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

 protected:
  void ClearProgram() override;
  void FetchSignals() override;
  void AddProgramContextItems(CMenu* menu, int page, int row, int column) override;

 private:
  // "Begin" and "End" at those times, the document modified and the measures taken.
  void PlaceZone(float begin, float end);

  DataSignal* airflow_ = nullptr;
  // Made by the initialisation and kept across documents; a display manager deletes the graphs
  // of its grid when it goes, so the table is checked against the graph registry before use.
  GraphArray* table_ = nullptr;
  int rangeAction_ = -1;
};
