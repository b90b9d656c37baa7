// The engine of the spectrogram program: one speech channel shown on three pages (the sonagram of
// the visible window, the FFT and LPC spectrum of a short zone, a harmonic-to-noise table of the
// zone). The sonagram is computed on a worker thread a quarter of a second after the visible
// window last changed; the zone's pages are computed only while they are shown. Settings come
// from the program's profile and the document; measurements copy to the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChannelScale.h"
#include "DelayedAction.h"
#include "EngineCommands.h"
#include "KalimoEngine.h"
#include "SonaSettings.h"

class CDlgPageSonaAcoustic;
class CDlgPageSonaDisplay;
class CPropertyPage;
class cSonaCompute;
class GraphArray;
class GraphCurveMeasure;
class GraphSignal;
class GraphSonaMeasure;
class GraphZone;
class MathSonaThread;

class KalimoEngineSpectrogram : public KalimoEngine {
 public:
  // Quiet times before the sonagram restarts and before the zone's pages are computed.
  static constexpr std::uint32_t kSonaRestartMs = 250;
  static constexpr std::uint32_t kSpectrumDelayMs = 100;
  static constexpr std::uint32_t kHnrDelayMs = 500;
  // The program's commands: the zone cursor and the two clipboard exports.
  static constexpr UINT kCmdZoneCursor = torvi::engine::kCmdProgramFirst + 2;
  static constexpr UINT kCmdCopySona = torvi::engine::kCmdProgramFirst + 3;
  static constexpr UINT kCmdCopySpectrum = torvi::engine::kCmdProgramFirst + 4;
  // The samples of the harmonic page, whatever the analysis window.
  static constexpr unsigned kHnrSamples = 4095;

  KalimoEngineSpectrogram();
  ~KalimoEngineSpectrogram() override;

  // The key table of the program: the suite's common keys, the page keys and Z.
  static std::vector<torvi::engine::KeyEntry> KeyEntries();

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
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
  int OnEndOfThread(int id, LPARAM data) override;
  int OnPrint(char* title, char* pageText, char* patientText, CPrintInfo* info) override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnOptionsApply() override;
  void ShowPage1() override;
  void ShowPage2() override;
  void ShowPage3() override;
  void OnProgramCommand(int index) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

  // Own operations.
  void OnCommand5202();
  void OnCommand5203();
  void OnCommand5204();
  void ComputeSpectrumPage();
  void ComputeHnrPage();
  // The clipboard texts of a sonagram point and of a spectrum point: one decimal, decimal commas.
  static std::string SonaMeasureText(float ms, float hz, float db);
  static std::string SpectrumMeasureText(float hz, float db);
  // Document and profile values brought within what the pages offer and the computations bear.
  static void ClampSettings(SonaSettings& settings);

  SonaSettings& GetSettings() { return settings_; }
  DataSignal* GetWave() const { return wave_; }
  GraphSignal* GetWaveGraph(int page) const;
  GraphSonaMeasure* GetSonaGraph() const;
  GraphCurveMeasure* GetSpectrumGraph() const;
  GraphArray* GetHnrTable() const;
  GraphZone* GetZone() const;
  MathSonaThread* GetThread() const { return thread_.get(); }
  const cSonaCompute* GetResult() const { return result_.get(); }
  // Threads started so far (each a new sonagram computation).
  int GetThreadStarts() const { return threadStarts_; }
  int GetSpectrumComputations() const { return spectrumComputations_; }
  int GetHnrComputations() const { return hnrComputations_; }
  bool IsSonaRestartPending() const { return sonaRestart_.IsPending(); }
  bool IsSpectrumPending() const { return spectrumPending_.IsPending(); }
  bool IsHnrPending() const { return hnrPending_.IsPending(); }

 private:
  std::string Text(int id) const { return LoadText(id); }
  void LoadSettings();
  void ReleaseAnalysis();
  void ReleaseGraphs();
  void DeleteZone();
  void MakeZone(float start);
  void CreateZoneCursor(float start);
  void DeleteSheetPages();
  // The acoustic and display pages on the settings block, its change flags cleared.
  void AddSonaPages(CDlgKalimoPropertySheet* sheet);
  // The visible window of the page-0 oscillogram (the whole signal without one).
  void GetVisibleWindow(float& t0, float& t1) const;
  void StartSonaThread(float t0, float t1);
  // The sonagram of [t0, t1] computed on its thread and waited for.
  void ComputeSonaAndWait(float t0, float t1);
  void StopSonaThread();
  // Hands a new sonagram (or none) to the graph with the current zoom and shades.
  void ShowSona(std::unique_ptr<cSonaCompute> result);
  void ApplyFrequencyScale();
  void MarkZonePagesPending();

  SonaSettings settings_;
  DataSignal* wave_ = nullptr;
  GraphSignal* waveGraphs_[3] = {};
  GraphSonaMeasure* sona_ = nullptr;
  GraphCurveMeasure* spectrum_ = nullptr;
  GraphArray* hnrTable_ = nullptr;
  std::unique_ptr<MathSonaThread> thread_;
  std::unique_ptr<cSonaCompute> result_;
  // One zone cursor at most; markers die with the last two-dimensional graph, so it is checked
  // by its serial before use.
  GraphZone* zone_ = nullptr;
  unsigned long long zoneSerial_ = 0;
  DelayedAction sonaRestart_{kSonaRestartMs};
  DelayedAction spectrumPending_{kSpectrumDelayMs};
  DelayedAction hnrPending_{kHnrDelayMs};
  ChannelScale waveScale_;
  std::unique_ptr<CDlgPageSonaAcoustic> acousticPage_;
  std::unique_ptr<CDlgPageSonaDisplay> displayPage_;
  std::vector<std::unique_ptr<CPropertyPage>> scalePages_;
  int threadStarts_ = 0;
  int spectrumComputations_ = 0;
  int hnrComputations_ = 0;
};
