// The engine of the voice quality profile program: declares the channels it reads, derives F0
// and intensity when a recording lacks them, lays out the signal, results and radar pages, keeps
// one analysis zone on the time axis and recomputes every voice measure over it half a second
// after the zone last changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "AnalysisZone.h"
#include "ChannelScale.h"
#include "DelayedAction.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "TimbrixMeasures.h"
#include "TimbrixPages.h"
#include "TimbrixSettings.h"

class CDlgPropRadar;
class CDlgPropSignal;
class CDlgPropStat;
class CPropertyPage;
class cUnitConverter;
class GraphZone;

class KalimoEngineTimbrix : public KalimoEngine {
 public:
  // Milliseconds of quiet after a zone change before the results are recomputed.
  static constexpr std::uint32_t kRecomputeDelayMs = 500;
  enum { kCurveCount = TimbrixPages::kCurveCount };
  // The program's first own command: the standard zone (key A, Action menu).
  static constexpr UINT kCmdStandardZone = torvi::engine::kCmdProgramFirst + 1;

  KalimoEngineTimbrix();
  ~KalimoEngineTimbrix() override;

  // The F0 register of a recording without F0: the register index (0 Low ... 4 Soprano, -1 none
  // chosen). By default the register dialog is asked; printing from the command line and tests
  // answer without it. A register chosen in the dialog is kept in the profile ("F0Register");
  // a chooser answering kLastChosenRegister takes that one, or kDefaultF0Register when none was
  // ever chosen, so that a choice no one could make never runs the F0 search up to 2000 Hz.
  using RegisterChooser = std::function<int()>;
  static void SetRegisterChooser(RegisterChooser chooser);
  static constexpr int kLastChosenRegister = -2;
  // The register last chosen in the program, else kDefaultF0Register.
  int LastChosenRegister();

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void AddViewMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  int OpenDocument(const char* path, int multi) override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int CloseDocument() override;
  int OnIdle() override;
  int OnViewRangeChanged(float start, float end) override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnOptionsApply() override;
  void OnPlayback() override;
  void OnMeasures() override;
  void UpdateTitles() override;
  int OnManualZone() override;
  void OnProgramCommand(int index) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

  // Own operations.
  void LoadSettings();
  void LoadChannelScales();
  void BuildSignalPage();
  void BuildResultsPage();
  void BuildRadarPage();
  void FreeSignalPage();
  void FreeResultsPage();
  void FreeRadarPage();
  void ReleaseDocumentObjects();
  // The standard zone, centred on the shared time window; 0 without one.
  int OnCommand5201();
  // Every result over the analysis zone; nothing without a zone or a speech signal.
  void ComputeResults();
  // The values under the measure cursor in the signal page's row labels.
  void ShowReadout(GraphMarker* cursor);
  // A new analysis zone [start, start + width], replacing the previous one; stamps a
  // recomputation.
  void MakeZone(float start, float width);

  TimbrixSettings& GetSettings() { return settings_; }
  TimbrixPages* GetPages() const { return pages_.get(); }
  GraphZone* GetZone() const;
  const TimbrixResults& GetResults() const { return results_; }
  int GetComputeCount() const { return computeCount_; }
  std::uint32_t GetRecomputeStamp() const { return recompute_.GetStamp(); }
  bool IsAirflowRowShown() const { return airflowRow_; }
  DataSignal* GetSpeech() const { return speech_; }
  DataSignal* GetF0() const { return f0_; }
  DataSignal* GetIntensity() const { return intensity_; }
  DataSignal* GetOralAirflow() const { return airflow_; }
  const TimbrixMeasures& GetMeasures() const { return measures_; }

 private:
  void StampRecomputation();
  void DeleteZone();
  void DeleteSheetPages();
  // The program's text of that string id.
  std::string Text(int id);

  DataSignal* speech_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* filtered_ = nullptr;
  DataSignal* airflow_ = nullptr;
  // F0 and intensity derived here belong to the engine: they are never saved with the document.
  std::unique_ptr<DataSignal> derivedF0_;
  std::unique_ptr<DataSignal> derivedIntensity_;
  std::unique_ptr<cUnitConverter> noteNames_;
  std::unique_ptr<TimbrixPages> pages_;
  TimbrixMeasures measures_;
  TimbrixResults results_;
  AnalysisZone zone_;
  DelayedAction recompute_{kRecomputeDelayMs};
  bool airflowRow_ = false;
  int computeCount_ = 0;
  TimbrixSettings settings_;
  ChannelScale channelScales_[kCurveCount];
  // The pages of an open property or options sheet: signal, statistics, radar, the four scales.
  std::unique_ptr<CDlgPropSignal> signalPage_;
  std::unique_ptr<CDlgPropStat> statPage_;
  std::unique_ptr<CDlgPropRadar> radarPage_;
  std::vector<std::unique_ptr<CPropertyPage>> scalePages_;
};
