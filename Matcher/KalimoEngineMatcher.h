// The engine of the real-time vowel feedback program. While the recorder runs in block mode it
// analyses every speech block as it arrives: the block's spectrum with its LPC envelope on the
// left, the first two formants as red cursors on the spectrum and as a cross among the vowel
// targets of the F1/F2 chart on the right. Each session starts with three seconds of silence
// that set the level under which a frame counts as silence. The document holds no results.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EngineCommands.h"
#include "KalimoEngineMeasure.h"
#include "MatcherAnalysis.h"

class GraphCurve;
class GraphCursor;
class GraphF1F2;

class KalimoEngineMatcher : public KalimoEngineMeasure {
 public:
  static constexpr int kKeyTable = torvi::engine::kDigitalTapeKeyTable;  // 17000
  static constexpr UINT kCmdNewSpectrum = torvi::engine::kCmdProgramFirst + 2;  // 5202
  static constexpr int kBufferSamples = 32768;
  static constexpr const char* kRecorderArguments = "wave wav2 /minimize";
  static constexpr int kBlockMode = 2;
  // The spectrum graph's initial scales.
  static constexpr float kSpectrumMaxHz = 5000;
  static constexpr float kSpectrumMinDb = -20;
  static constexpr float kSpectrumMaxDb = 80;
  static constexpr COLORREF kSpectrumColour = RGB(0, 127, 0);
  // The constant keys of the document.
  static constexpr float kVariable1 = 3.0f;
  static constexpr int kVariable2 = 2;

  KalimoEngineMatcher();
  ~KalimoEngineMatcher() override;

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void AddFileMenuItems(CMenu* menu) override;
  void BuildPages() override;
  void UpdateTitles() override;
  void GetFrameLayout(int* showCommand, CRect* window, CPoint* maxSize, CPoint* maxPosition, CPoint* minTrackSize,
                      CPoint* maxTrackSize) override;
  int OpenDocument(const char* path, int multi) override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int OnViewRangeChanged(float start, float end) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  void OnStartRecording() override;
  void OnStopRecording() override;
  void OnUpdateCommandUI(CCmdUI* state) override;
  void OnProgramCommand(int index) override;
  int OnRealtimeBlock() override;

  // A new spectrum graph with the initial scales in place of the shown one.
  void OnCommand5202();

  // One frame of the wave buffer analysed at the recorder's rate, drawn, and its formants shown
  // (or the calibration advanced); nothing while the spectrum graph does not exist.
  void AnalyseFrame();

  // Read-outs.
  GraphCurve* GetSpectrumGraph() const;
  GraphF1F2* GetChart() const;
  GraphCursor* GetFormantCursor(int which) const;
  int IsRecording() const { return recording_; }
  // Blocks received since the engine was made.
  int GetBlockCount() const { return blockCount_; }
  const MatcherCalibration& GetCalibration() const { return calibration_; }
  float GetNoiseFloor() const { return calibration_.GetFloorDb(); }
  const short* GetWaveBuffer() const { return wave_.data(); }
  const short* GetWave2Buffer() const { return wave2_.data(); }
  DataSignal* GetKeptWave() const { return keptWave_; }
  const MatcherAnalysis::Frame& GetLastFrame() const { return frame_; }

 protected:
  void ClearProgram() override;

 private:
  // Neither speech file of a document at that path exists.
  bool NoSignalBeside(const char* path);
  void RemoveSpectrumGraph();
  void NewSpectrumGraph();
  void DeleteCursors();
  void ShowCalibrationLabel(int seconds);

  std::vector<short> wave_;
  std::vector<short> wave2_;
  int recording_ = 0;
  int blockCount_ = 0;
  // The graphs of page 0: the engine deletes the spectrum graph when it takes it away; both die
  // with the display manager, so each is checked against its serial before use.
  GraphCurve* spectrum_ = nullptr;
  unsigned long long spectrumSerial_ = 0;
  GraphF1F2* chart_ = nullptr;
  unsigned long long chartSerial_ = 0;
  std::array<GraphCursor*, 2> cursors_ = {nullptr, nullptr};
  std::array<unsigned long long, 2> cursorSerials_ = {0, 0};
  MatcherCalibration calibration_;
  MatcherAnalysis::Frame frame_;
  DataSignal* keptWave_ = nullptr;
};
