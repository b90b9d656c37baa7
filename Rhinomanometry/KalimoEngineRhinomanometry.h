// The engine of the rhinomanometry program: nasal airflow against the transnasal pressure, one
// nostril at a time, from the board recorder's real-time blocks. It declares no channel: its
// document holds two point curves and the two references, not signal files. The nasal resistance
// is given two ways: at the ISC reference pressure (pressure over the mean flow found there) and
// on the Broms circle (the mean flow over the mean pressure of the points on it).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "DataCurve.h"
#include "KalimoEngineMeasure.h"
#include "RhinoReferences.h"

class CDlgPropRefRhino;
class GraphArray;
class GraphPressureFlow;

class KalimoEngineRhinomanometry : public KalimoEngineMeasure {
 public:
  static constexpr UINT kCmdStartSession = torvi::engine::kCmdProgramFirst + 0;
  static constexpr UINT kCmdStopSession = torvi::engine::kCmdProgramFirst + 1;
  static constexpr UINT kCmdRightNostril = torvi::engine::kCmdProgramFirst + 2;
  static constexpr UINT kCmdLeftNostril = torvi::engine::kCmdProgramFirst + 3;
  static constexpr UINT kCmdPlot = torvi::engine::kCmdProgramFirst + 4;
  static constexpr UINT kCmdDoNotPlot = torvi::engine::kCmdProgramFirst + 5;
  static constexpr UINT kCmdCalibrate = torvi::engine::kCmdProgramFirst + 7;
  // Samples averaged into one point of a curve.
  static constexpr int kGroupSamples = 64;
  // The window around the ISC pressure and the band around the Broms circle, in percent.
  static constexpr float kIscTolerance = 2.0f;
  static constexpr float kBromsTolerance = 3.0f;
  enum Nostril { kLeft = 0, kRight = 1 };
  enum TableRow { kEgressiveRow = 1, kIngressiveRow = 2 };

  KalimoEngineRhinomanometry();
  ~KalimoEngineRhinomanometry() override;

  // The mean flow of the points whose pressure lies strictly within |p| x tolerance % of p; 0
  // when none does.
  static float MeanFlowAtPressure(float pressure, float tolerancePercent, const DataCurve& curve);
  // The mean point of the quadrant's points whose distance from the origin differs from the
  // radius by at most |r| x tolerance % x sqrt 2. Quadrants 0 (x >= 0, y >= 0), 1 (x <= 0, y >= 0),
  // 2 (x <= 0, y <= 0), 3 (x >= 0, y <= 0): points on an axis count in both. False when none
  // counts.
  static bool MeanBromsPoint(float radius, int quadrant, float tolerancePercent, const DataCurve& curve,
                             float* pressure, float* flow);

  // The points of n samples of the three channels: one per whole group of 64, the mean flow
  // against the mean of "sgp " less "iop " (negated for the left nostril). Answers the points added.
  static int AddBlockMeans(const short* naf, const short* iop, const short* sgp, int n, bool left, DataCurve* curve);

  // A stored point, "%f,%f" in the C locale whatever the user's; false unless it reads as two
  // finite numbers.
  static bool ScanPoint(const char* text, float* x, float* y);
  // The points a document holds under pointPattern ("L%d"), from 0 to count - 1: the walk stops
  // at the first key missing (the count is the document's word only), points that do not scan
  // are skipped. Answers the points added.
  using KeyText = std::function<bool(const char* key, char* out, std::size_t size)>;
  static unsigned ReadCurve(int count, const char* pointPattern, const KeyText& text, DataCurve* curve);

  // Both methods on both curves into the table and the graph.
  void ComputeResults();
  // The table of the references in use, in row 1 of page 0.
  void BuildResultsTable();
  void ClearGraphs();

  // State.
  int IsSessionRunning() const { return sessionMark_ != 0; }
  int IsPlotting() const { return plotting_; }
  int GetNostril() const { return nostril_; }
  // The points: (pressure, flow) on the right, (-pressure, flow) on the left.
  DataCurve& GetRightCurve() { return right_; }
  DataCurve& GetLeftCurve() { return left_; }
  RhinoReferences& GetReferences() { return references_; }
  // Egressive, ingressive, for right, left and total (standard, then Broms); 0 when not computed.
  enum Result { kRightEgressive, kRightIngressive, kLeftEgressive, kLeftIngressive, kTotalEgressive, kTotalIngressive };
  float GetStandardResult(Result which) const { return standard_[which]; }
  float GetBromsResult(Result which) const { return broms_[which]; }
  // The graph and table while their page holds them, else null.
  GraphPressureFlow* GetGraph() const;
  GraphArray* GetResultsTable() const;

  // Engine operations.
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void BuildPages() override;
  void UpdateTitles() override;
  int OpenDocument(const char* path, int multi) override;
  int CloseDocument() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnRealtimeBlock() override;
  void AddFileMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnOptionsApply() override;
  void OnProgramCommand(int index) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

 protected:
  void AddProgramContextItems(CMenu* menu, int page, int row, int column) override;
  void AddProgramOptionPages(CDlgKalimoPropertySheet* sheet) override;
  void DeleteProgramPages() override;

 private:
  void StartSession();
  void StopSession();
  void SelectNostril(int nostril);
  void Calibrate();
  void FreeGraph();
  void FreeTable();
  void EmptyCurves();
  // The reference page in a sheet, replacing any earlier one.
  void AddReferencePage(CDlgKalimoPropertySheet* sheet);
  void AppendCommand(CMenu* menu, UINT id, int textId, UINT flags = 0);

  GraphPressureFlow* graph_ = nullptr;
  GraphArray* table_ = nullptr;
  std::uint32_t sessionMark_ = 0;
  int plotting_ = 0;
  int nostril_ = kRight;
  DataCurve left_;
  DataCurve right_;
  float standard_[6] = {};
  float broms_[6] = {};
  RhinoReferences references_;
  std::unique_ptr<CDlgPropRefRhino> referencePage_;
};
