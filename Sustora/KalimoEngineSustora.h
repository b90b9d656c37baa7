// The engine of the maximal phonation time program: speech, F0, intensity and oral airflow of one
// recording in the rows of page 0, with the results table in the row after them. The analysis
// zone between "Begin" and "End" is found as the longest voiced stretch of the F0 track (short
// breaks bridged) or set from a selection or by dragging; the table follows half a second after
// the last change.
#pragma once

#include <memory>

#include "KalimoEngineMeasure.h"
#include "SustoraMeasures.h"
#include "SustoraSettings.h"

class CDlgPropCursorAuto;
class GraphArray;

class KalimoEngineSustora : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdAutomaticBoundaries = torvi::engine::kCmdProgramFirst + 0;
  // The record command's arguments: F0 by the recorder's AMDF detector.
  static constexpr const char* kRecordArguments = "wave f0 int oaf /amdf";
  static constexpr std::uint32_t kRecomputeDelayMs = 500;

  KalimoEngineSustora();
  ~KalimoEngineSustora() override;

  // Operations of its own.
  void AutoZone();
  // The longest voiced run of the loaded F0 (breaks up to the settings' length bridged); false,
  // with begin and end untouched, without F0 or without a run that ended.
  bool FindLongestVoicedRun(float* begin, float* end) const;
  // Only while the speech graph exists and 0 <= t <= the speech duration.
  void SetBeginCursor(float t);
  void SetEndCursor(float t);
  void ComputeMeasures(float t0, float t1);
  void BuildResultsTable();
  void FillResults();
  void ClearAll();

  const sustora::PhonationMeasures& GetResults() const { return results_; }
  GraphArray* GetResultsTable() const;
  int GetResultsBuildCount() const { return resultsBuilds_; }
  int IsAutomatic() const { return automatic_; }
  int HasAirflowRow() const { return airflowRow_; }
  // The pending delayed recomputation (GetAction(GetRecomputeAction())).
  int GetRecomputeAction() const { return recompute_; }
  VoiceBreakSettings& GetVoiceBreakSettings() { return settings_; }

  // Engine operations.
  void GetMenuFlags(DWORD* out) override;
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnCursorMoved(GraphMarker* marker) override;
  int OnOptionsApply() override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnManualZone() override;
  void OnProgramCommand(int index) override;
  void OnCommand5200();
  void OnRecord() override;
  void AddActionMenuItems(CMenu* menu) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

 protected:
  void ClearProgram() override;
  void FetchSignals() override;
  void AddProgramContextItems(CMenu* menu, int page, int row, int column) override;
  void AddProgramOptionPages(CDlgKalimoPropertySheet* sheet) override;
  void DeleteProgramPages() override;

 private:
  void DeleteResultsTable();
  void ScheduleRecompute();
  void PlaceRows();

  DataSignal* speech_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* airflow_ = nullptr;
  GraphArray* table_ = nullptr;
  int airflowRow_ = 1;
  int automatic_ = 0;
  int recompute_ = -1;
  int resultsBuilds_ = 0;
  sustora::PhonationMeasures results_;
  VoiceBreakSettings settings_;
  std::unique_ptr<CDlgPropCursorAuto> boundaryPage_;
};
