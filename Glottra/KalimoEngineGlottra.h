// The engine of the EGG assessment program: a recording of speech, intensity and EGG; the F0
// derived period by period from the EGG ("f0  "), the closed quotient of every glottal cycle
// ("eggw" with its cycle records), an analysis zone found from the pauses of the speech or set by
// hand, and over it the F0, jitter, closed-quotient and intensity statistics, the two
// distributions, the F0 scatterplot and the mean spectrum, recomputed half a second after the
// zone last changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisZone.h"
#include "DelayedAction.h"
#include "DspZoneStats.h"
#include "GlottraSettings.h"
#include "KalimoEngine.h"

class CDlgPropCQ;
class CPropertyPage;
class GraphArray;
class GraphCurve;
class GraphDistrib;
class GraphEggTicked;
class GraphSignal;
class GraphZone;
class cEggParam;
class cPitchJitter;
class cUnitConverter;

// What the last results computation found, as the two tables show it (DBL_MAX: "-").
struct GlottraResults {
  enum EggRow { kMeanF0, kModeF0, kStdDevF0, kVariationF0, kJitterAbsolute, kRap, kJitterFactor, kJitterRatio,
                kClosedQuotient, kEggRows };
  enum IntensityRow { kMeanIntensity, kModeIntensity, kStdDevIntensity, kVariationIntensity, kIntensityRows };
  float zoneStart = 0;
  float zoneEnd = 0;
  double egg[kEggRows] = {};
  double intensity[kIntensityRows] = {};
  F0Walks walks;
  bool spectrumComputed = false;  // false: the zone held no full frame, the spectrum stayed
};

class KalimoEngineGlottra : public KalimoEngine {
 public:
  static constexpr std::uint32_t kResultsDelayMs = 500;
  static constexpr int kKeyTable = 16001;
  static constexpr int kSpectrumFrame = 4096;
  enum Command : UINT {
    kCmdAutomaticZone = 5200,
    kCmdComputeF0 = 5204,
    kCmdEggPhase = 5209,
  };

  KalimoEngineGlottra();
  ~KalimoEngineGlottra() override;

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void AddViewMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  void AddToolsMenuItems(CMenu* menu) override;
  int OpenDocument(const char* path, int multi) override;
  int CloseDocument() override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnIdle() override;
  int OnViewRangeChanged(float start, float end) override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;
  void OnMeasures() override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnOptionsApply() override;
  void OnRecord() override;
  void OnPlayback() override;
  int OnManualZone() override;
  void OnProgramCommand(int index) override;
  void OnUpdateCommandUI(CCmdUI* state) override;
  void UpdateTitles() override;

  // Own operations.
  // The automatic zone from the pauses of the speech (detected once per document).
  void OnCommand5200();
  // F0 computed again from the EGG after the user agreed, then the closed quotient.
  void OnCommand5204();
  // The EGG phase dialog on the reversed flag.
  void OnCommand5209();
  // F0 periods by cycle marking on the EGG, the "f0  " signal and the jitter object rebuilt.
  void ComputeF0FromEgg();
  // The closed quotient of every cycle at the criterion level, the "eggw" signal rebuilt.
  void ComputeClosedQuotient();
  // Every result over the zone; nothing without a zone, a wave or the jitter object.
  void ComputeResults();
  // The recorder's arguments: "wave int glo /f0egg", and " /revegg" for a reversed EGG.
  std::string RecorderArguments() const;

  GlottraSettings& GetSettings() { return settings_; }
  const std::string& GetAppTitle() const { return appTitle_; }
  DataSignal* GetWave() const { return wave_; }
  DataSignal* GetIntensity() const { return intensity_; }
  DataSignal* GetEgg() const { return egg_; }
  DataSignal* GetF0() const { return f0_; }
  DataSignal* GetClosedQuotient() const { return cq_; }
  const std::vector<PitchPeriod>& GetPeriods() const { return periods_; }
  const std::vector<EggCycle>& GetCycles() const { return cycles_; }
  bool HasJitter() const { return jitter_ != nullptr; }
  GraphZone* GetZone() const { return zone_.Get(); }
  bool IsAutomaticZone() const { return zone_.IsAutomatic(); }
  void GetAutomaticBounds(float* start, float* end) const;
  const GlottraResults& GetResults() const { return results_; }
  std::uint32_t GetResultsStamp() const { return resultsDue_.GetStamp(); }
  bool IsClosedQuotientPending() const { return recomputeCQ_; }
  // How often each step ran since construction (tests count recomputations).
  int GetF0ComputeCount() const { return f0Count_; }
  int GetClosedQuotientCount() const { return cqCount_; }
  int GetResultsCount() const { return resultsCount_; }

  // Graphs of page 0 (rows 0 to 4) and page 1.
  GraphSignal* GetRowGraph(int row) const;
  GraphEggTicked* GetEggGraph() const { return eggGraph_; }
  GraphArray* GetEggTable() const { return eggTable_; }
  GraphArray* GetIntensityTable() const { return intensityTable_; }
  GraphDistrib* GetF0Distribution() const { return f0Distrib_; }
  GraphDistrib* GetIntensityDistribution() const { return intensityDistrib_; }
  GraphCurve* GetScatterPlot() const { return scatter_; }
  GraphCurve* GetSpectrum() const { return spectrum_; }

 private:
  void FreeDerivedData();
  void FreePages();
  void BuildSignalPage();
  void BuildResultsPage();
  void ShowSignalRow(int row);
  void RemoveSignalGraph(int row);
  void RemoveDerivedSignal(FOURCC code, int* id);
  int FindSignalId(FOURCC code) const;
  // The jitter object on the periods the zone's measures read: from the closing instants of the
  // closed quotient (fromClosings) when it measured any cycle, else the F0 periods.
  void BuildJitter(bool fromClosings);
  void ClosedQuotientStep();
  void F0Step();
  void MarkModified();
  void ShowReadout(GraphMarker* cursor);
  void ShowResults();
  void DeleteSheetPages();
  void LoadStoredSettings();
  std::string Text(int id) const { return LoadText(id); }

  DataSignal* wave_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* egg_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* cq_ = nullptr;
  int f0Id_ = -1;
  int cqId_ = -1;
  GraphSignal* rowGraphs_[GlottraSettings::kRowCount] = {};
  GraphEggTicked* eggGraph_ = nullptr;
  GraphArray* eggTable_ = nullptr;
  GraphArray* intensityTable_ = nullptr;
  GraphDistrib* f0Distrib_ = nullptr;
  GraphDistrib* intensityDistrib_ = nullptr;
  GraphCurve* scatter_ = nullptr;
  GraphCurve* spectrum_ = nullptr;
  AnalysisZone zone_;
  GraphMarker* measureCursor_ = nullptr;
  std::vector<PitchPeriod> periods_;
  // What the jitter object and the F0 walks of the zone read (the jitter object borrows it).
  std::vector<PitchPeriod> measurePeriods_;
  std::unique_ptr<cPitchJitter> jitter_;
  std::unique_ptr<cEggParam> eggParam_;
  std::vector<EggCycle> cycles_;
  float autoStart_ = 0;
  float autoEnd_ = 0;
  DelayedAction resultsDue_{kResultsDelayMs};
  bool recomputeCQ_ = false;
  bool f0Recomputed_ = false;
  bool opening_ = false;
  bool modifiedPending_ = false;
  GlottraSettings settings_;
  std::unique_ptr<cUnitConverter> noteNames_;
  std::unique_ptr<CDlgPropCQ> cqPage_;
  std::vector<std::unique_ptr<CPropertyPage>> optionPages_;
  std::string appTitle_;
  GlottraResults results_;
  int f0Count_ = 0;
  int cqCount_ = 0;
  int resultsCount_ = 0;
};
