// The engine of the prosody program: a speech recording with its F0 ("f0  "), intensity
// ("int ") and pause ("paus") channels, and the melody modelled through MOMEL targets. The
// channels a recording lacks are derived from the speech and added to the document, so that
// saving writes them beside it; the melody stays the engine's own channel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisZone.h"
#include "ChannelScale.h"
#include "DataCurve.h"
#include "DataSignal.h"
#include "DelayedAction.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "ProsodySettings.h"

class CDlgPropPause;
class CKalimoDlgSettingsF0detection;
class GraphArray;
class GraphCurve;
class GraphDistrib;
class GraphProsogram;
class GraphSignal;
class GraphZone;
class cPauseStatistics;
class cUnitConverter;

class KalimoEngineProsody : public KalimoEngine {
 public:
  // Milliseconds of quiet after a zone or settings change before the statistics are recomputed.
  static constexpr std::uint32_t kRecomputeDelayMs = 500;
  // The program's key table: its own digits and letters with the view keys.
  static constexpr int kKeyTable = 18000;
  // "Automatic boundaries" (key A): the zone from the pauses.
  static constexpr UINT kCmdAutomaticZone = torvi::engine::kCmdProgramFirst;
  // Page 0 rows and the graphs of page 1.
  enum Row { kWaveRow, kMelodyRow, kIntensityRow, kPauseRow, kRowCount };

  KalimoEngineProsody();
  ~KalimoEngineProsody() override;

  // Asked before the F0 of a recording without one is detected, so that the user gives the
  // speaker's F0 range: by default a modal sheet holding the F0 page on the settings, which may
  // set the changed and page-shown flags. Never asked while printing (no user is there): the
  // current settings are used. Tests answer without the sheet.
  using F0RangeChooser = std::function<void(PitchParams* settings, int* changed, int* pageShown)>;
  static void SetF0RangeChooser(F0RangeChooser chooser);

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  void AddViewMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  int OpenDocument(const char* path, int multi) override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int CloseDocument() override;
  void UpdateTitles() override;
  void OnMeasures() override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;
  int OnViewRangeChanged(float start, float end) override;
  int OnIdle() override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnOptionsApply() override;
  void OnUpdateCommandUI(CCmdUI* state) override;
  void OnRecord() override;
  void OnPlayback() override;
  int OnManualZone() override;
  void OnProgramCommand(int index) override;

  // Own operations.
  void FreeDerivedData();
  void ResetF0Settings();
  void ResetMomelSettings();
  void LoadPauseSettings();
  void LoadChannelScales();
  void BuildSignalPage();
  void BuildResultsPage();
  // -1 without the channels they show.
  int BuildMelodyGraph();
  int BuildPauseGraph();
  // The values under the measure cursor in page 0's row labels.
  void UpdateReadout();
  // The zone from the first to the last sample outside the pauses; none when the speech starts at
  // the first sample or lasts to the end. The zone becomes automatic in any case.
  void SetZoneFromPauses();
  // "Automatic boundaries".
  void OnCommand5200();
  // The prosogram's curves (melody and intensity outside the pauses) and the results page's
  // statistics over the zone.
  void BuildProsogramCurves();
  void UpdateStatistics();
  // Each over [t0, t1] ms.
  void ComputeF0Statistics(float t0, float t1);
  void ComputeIntensityStatistics(float t0, float t1);
  void ComputeProsogram(float t0, float t1);
  void ComputePauseStatistics(float t0, float t1);
  // "_" in cell (0, 0) and every value cell of the table.
  void ClearF0Table();
  void ClearIntensityTable();
  void ClearPauseTable();
  // The melody and intensity outside the pauses (time ms, one point per ms), and the prosogram's
  // points of the zone (F0 Hz, intensity dB); null before they were built.
  const DataCurve* GetMelodyOutsidePauses() const { return melodyOutsidePauses_.get(); }
  const DataCurve* GetIntensityOutsidePauses() const { return intensityOutsidePauses_.get(); }
  const DataCurve* GetProsogramPoints() const { return prosogram_.get(); }
  // The two curves outside the pauses as given (measuring known values).
  void SetCurvesOutsidePauses(std::unique_ptr<DataCurve> melody, std::unique_ptr<DataCurve> intensity) {
    melodyOutsidePauses_ = std::move(melody);
    intensityOutsidePauses_ = std::move(intensity);
  }

  GraphZone* GetZone() const { return zone_.Get(); }
  bool IsZoneAutomatic() const { return zone_.IsAutomatic(); }
  std::uint32_t GetRecomputeStamp() const { return recompute_.GetStamp(); }
  int GetStatisticsCount() const { return statisticsCount_; }
  GraphSignal* GetSpeechGraph() const;
  GraphCurve* GetMelodyGraph() const;
  GraphSignal* GetIntensityGraph() const;
  GraphSignal* GetPauseGraph() const;
  GraphArray* GetF0Table() const;
  GraphArray* GetIntensityTable() const;
  GraphArray* GetPauseTable() const;
  GraphDistrib* GetF0Distribution() const;
  GraphDistrib* GetPauseDistribution() const;
  GraphProsogram* GetProsogramGraph() const;
  cUnitConverter* GetNoteNames() const { return noteNames_.get(); }
  ChannelScale& GetChannelScaleOf(Row row) { return scales_[row]; }

  // The derived channels: 0 on success, -1 on failure (no speech, allocation or validity).
  int ComputeMissingChannels();
  int ComputeF0AndMelody(int rebuildGraph);
  int ComputeF0();
  int BuildF0Signal(int periodsAlreadyTaken);
  int TakePitchPeriods(int keepCurrentCopy);
  int FreePitchPeriods();
  int ComputeMelody();
  int ComputeIntensity();
  int DetectPauses();

  DataSignal* GetSpeech() const { return speech_; }
  // The speech channel's rate (Hz), 0 without a recording: the pause page refuses frames shorter
  // than one of its samples.
  int GetSpeechRate() const { return speech_ != nullptr ? static_cast<int>(speech_->GetSamplingRate()) : 0; }
  DataSignal* GetF0() const { return f0_; }
  DataSignal* GetIntensity() const { return intensity_; }
  DataSignal* GetPauses() const { return pauses_; }
  DataSignal* GetMelody() const { return melody_.get(); }
  DataCurve* GetTargets() const { return targets_.get(); }
  const std::vector<PitchPeriod>& GetPitchPeriodCopy() const { return periods_; }
  cPauseStatistics* GetPauseStatistics() const { return pauseStatistics_.get(); }
  int GetF0Id() const { return f0Id_; }
  int GetIntensityId() const { return intensityId_; }
  int GetPausesId() const { return pausesId_; }

  PitchParams& GetF0Settings() { return f0Settings_; }
  MomelSettings& GetMomelSettings() { return momel_; }
  PauseSettings& GetPauseSettings() { return pauseSettings_; }
  int IsF0FromFile() const { return f0FromFile_; }
  int IsF0SettingsChanged() const { return f0SettingsChanged_; }
  int IsF0PageShown() const { return f0PageShown_; }
  // What the F0 page's OK does when the range changed.
  void SetF0SettingsChanged(int changed) { f0SettingsChanged_ = changed; }

  // The to-compute flags.
  bool IsF0ToCompute() const { return computeF0_; }
  bool IsMelodyToCompute() const { return computeMelody_; }
  bool IsIntensityToCompute() const { return computeIntensity_; }
  bool IsPausesToCompute() const { return computePauses_; }

 private:
  // Reads the stored targets ("TARGETS", "targ%d"); true when there was at least one.
  bool LoadTargets();
  void StoreTargets();
  void StampRecomputation() { recompute_.Stamp(); }
  void SetZoneCell(GraphArray* table, float t0, float t1);
  void DeleteGraphs();
  // The graphs of the signal page (unlinked from the time window first) and of the results page.
  void DeleteSignalGraphs();
  void DeleteResultGraphs();
  void DropMelodyGraph();
  void DropPauseGraph();
  void DeleteSheetPages();
  std::string Text(int id) const { return LoadText(id); }

  // A derived channel built from a curve at the speech's rate and duration, with the speech's
  // acquisition descriptor and empty information texts; null when it cannot be made.
  std::unique_ptr<DataSignal> DerivedChannel(FOURCC type, const DataCurve& curve) const;
  // Puts a derived channel in the document in place of the current one of its type (removed by
  // its id); keeps the new id. -1 when there is none or the document refuses it.
  int ReplaceChannel(std::unique_ptr<DataSignal> channel, DataSignal** current, int* id);
  void RemoveChannel(DataSignal** current, int* id);
  // The document's id of a signal of the last take, -1 when it is not there.
  int FindSignalId(const DataSignal* signal) const;
  // The MOMEL step from the start of the second period, and the windows from the step; nothing
  // with fewer than two periods or a second period that does not start after 0.
  bool StepFromPeriods();

  // The document's signals (the base engine owns them).
  DataSignal* speech_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* pauses_ = nullptr;
  int f0Id_ = -1;
  int intensityId_ = -1;
  int pausesId_ = -1;

  std::unique_ptr<DataSignal> melody_;
  std::unique_ptr<DataCurve> targets_;
  std::unique_ptr<DataCurve> melodyOutsidePauses_;
  std::unique_ptr<DataCurve> intensityOutsidePauses_;
  std::unique_ptr<DataCurve> prosogram_;
  std::vector<PitchPeriod> periods_;
  std::unique_ptr<cPauseStatistics> pauseStatistics_;

  PitchParams f0Settings_;
  int f0SettingsChanged_ = 0;
  int f0PageShown_ = 0;
  int f0FromFile_ = 1;
  MomelSettings momel_;
  PauseSettings pauseSettings_;

  bool computeF0_ = false;
  bool computeMelody_ = false;
  bool computeIntensity_ = false;
  bool computePauses_ = false;

  // The graphs of the two pages; each is deleted only while still registered, since a page may
  // have gone with its display.
  GraphSignal* speechGraph_ = nullptr;
  GraphCurve* melodyGraph_ = nullptr;
  GraphSignal* intensityGraph_ = nullptr;
  GraphSignal* pauseGraph_ = nullptr;
  GraphArray* f0Table_ = nullptr;
  GraphDistrib* f0Distribution_ = nullptr;
  GraphArray* intensityTable_ = nullptr;
  GraphArray* pauseTable_ = nullptr;
  GraphDistrib* pauseDistribution_ = nullptr;
  GraphProsogram* prosogramGraph_ = nullptr;

  AnalysisZone zone_;
  DelayedAction recompute_{kRecomputeDelayMs};
  int statisticsCount_ = 0;
  std::unique_ptr<cUnitConverter> noteNames_;
  ChannelScale scales_[kRowCount];

  // The pages of an open sheet.
  std::unique_ptr<CKalimoDlgSettingsF0detection> f0Page_;
  std::unique_ptr<CDlgPropPause> pausePage_;
  std::vector<std::unique_ptr<CPropertyPage>> scalePages_;
};
