// The engine of the glottal efficiency program: speech, intra-oral pressure, intensity, oral
// airflow and F0 of one recording in the rows of page 0, with the results table in row 4. A peak
// of the intra-oral pressure and the voiced zone after it give the glottal efficiency (intensity
// over pressure), the laryngeal efficiency and resistance, the mean F0 and the airflow at the
// peak; the user may move the peak and the zones.
#pragma once

#include "EffigraSearches.h"
#include "KalimoEngineMeasure.h"

class GraphArray;
class GraphZone;

class KalimoEngineEffigra : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdNewPeak = torvi::engine::kCmdProgramFirst + 1;
  static constexpr UINT kCmdAdjust = torvi::engine::kCmdProgramFirst + 2;
  static constexpr UINT kCmdZonesFromSelection = torvi::engine::kCmdProgramFirst + 3;

  KalimoEngineEffigra();
  ~KalimoEngineEffigra() override;

  // Operations of its own.
  void ComputeResults();
  void AdjustPeak();
  void AdjustZones();
  void SetPeakCursor(float t);
  void SetIntensityZone(float t, float w);
  void SetAirflowZone(float t, float w);
  void ClearMarkers();
  void EqualiseLengths();
  // Commands 5201 to 5203.
  void OnNewPeak();
  void OnAdjust();
  void OnZonesFromSelection();

  // The table while it lives (the view may have taken it down with its pages).
  GraphArray* GetResultsTable() const;
  const effigra::Results& GetResults() const { return results_; }
  GraphLabelledCursor* GetPeakCursor() const;
  GraphZone* GetIntensityZone() const;
  GraphZone* GetF0Zone() const;
  GraphZone* GetAirflowZone() const;
  const effigra::Markers& GetMarkerTimes() const { return times_; }

  // Engine operations.
  void GetMenuFlags(DWORD* out) override;
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnCursorMoved(GraphMarker* marker) override;
  void OnProgramCommand(int index) override;
  void AddActionMenuItems(CMenu* menu) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

 protected:
  void ClearProgram() override;
  void FetchSignals() override;
  void AddProgramContextItems(CMenu* menu, int page, int row, int column) override;

 private:
  enum MarkerRole { kRolePeak, kRoleIntensity, kRoleF0, kRoleAirflow, kMarkerCount };
  GraphMarker* Live(MarkerRole role) const;
  void DeleteMarker(MarkerRole role);
  void Keep(MarkerRole role, GraphMarker* marker);
  GraphZone* MakeZone(int captionId, float t, float w, Graph2D* owner);
  void ClearValueRows();
  void ShowResults();

  DataSignal* speech_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* pressure_ = nullptr;
  DataSignal* airflow_ = nullptr;
  DataSignal* f0_ = nullptr;
  GraphArray* table_ = nullptr;
  GraphMarker* markers_[kMarkerCount] = {};
  unsigned long long serials_[kMarkerCount] = {};
  effigra::Markers times_;
  effigra::Results results_;
  int markersFromDocument_ = 0;
};
