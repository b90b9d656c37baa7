// The engine of the voice range profile program. It records nothing itself: it starts the
// recorder in values mode and receives, a few times a second, the current F0, intensity and peak
// sample value. Each voiced F0, smoothed by a running median of seven and rounded to the nearest
// semitone, is paired with the intensity and grows the profile. The user sets a target note with
// a marker, restricts the profile to it, plays it through the playback server, calibrates the
// recorder's intensity, cuts frequency ranges out of the profile and saves it as a document of keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "EngineCommands.h"
#include "GraphPhonetogram.h"
#include "KalimoEngine.h"
#include "PhonetogramSettings.h"

class CDlgPropPhonetogram;
class DataSignal;
class GraphLabelledCursor;
class GraphVUMeter;
class cUnitConverter;

class KalimoEnginePhonetogram : public KalimoEngine, public PhonetogramNotePlayer {
 public:
  static constexpr int kKeyTable = torvi::engine::kDigitalTapeKeyTable;  // 17000
  static constexpr UINT kCmdPlayNote = torvi::engine::kCmdProgramFirst + 2;   // 5202
  static constexpr UINT kCmdCutFrequencies = torvi::engine::kCmdProgramFirst + 3;  // 5203
  static constexpr UINT kCmdDirectedMode = torvi::engine::kCmdProgramFirst + 4;  // 5204
  static constexpr UINT kCmdFreeMode = torvi::engine::kCmdProgramFirst + 5;  // 5205
  // Values of the running median.
  static constexpr int kMedianLength = 7;
  // The recorder's F0 register follows the target once the session is this old.
  static constexpr std::uint32_t kRegisterDelayMs = 4000;
  static constexpr int kSopranoFromHz = 500;
  static constexpr int kHighRegister = 2;
  static constexpr int kSopranoRegister = 4;
  static constexpr int kCalibrateOption = 5;
  // The played note and the quiet after it during which values are dropped.
  static constexpr unsigned kNoteRate = 22050;
  static constexpr float kNoteMs = 1000;
  static constexpr std::uint32_t kNoteEchoMs = 2000;
  static constexpr short kNoteAmplitude = 20000;
  static constexpr int kNoteWaveform = 1;  // triangle
  static constexpr float kNoteAttackMs = 10;
  static constexpr double kNoteEndRatio = 0.1;
  // The recorder's command line in values mode.
  static constexpr const char* kRecorderArguments = "wave int f0 /minimize";
  static constexpr int kFirstTrailLength = 7;
  static constexpr float kFirstTargetHz = 220;
  static constexpr int kStoredPointsStep = 100;

  struct MedianPair {
    float intensity = 0;
    float f0 = 0;
  };
  struct StoredPoint {
    float level = 0;
    float frequency = 0;
  };

  KalimoEnginePhonetogram();
  ~KalimoEnginePhonetogram() override;

  // Engine operations.
  void Initialize(DisplayManager* dm) override;
  void BuildPages() override;
  int DetachDisplayManager(DisplayManager* dm) override;
  void GetMenuFlags(DWORD* out) override;
  void AddFileMenuItems(CMenu* menu) override;
  void AddEditMenuItems(CMenu* menu) override;
  void AddActionMenuItems(CMenu* menu) override;
  int LoadDocument(DataArchive& archive) override;
  int StoreDocument(DataArchive& archive) override;
  int CloseDocument() override;
  int OnIdle() override;
  int OnViewRangeChanged(float start, float end) override;
  int OnCursorActivated(GraphMarker* marker, int on) override;
  int OnCursorMoved(GraphMarker* marker) override;
  int OnRealtimeValue(FOURCC code, float value) override;
  int OnIntensityCalibrationEnded() override;
  int OnHearStop(int status) override;
  int AddContextMenuItems(CMenu* menu, int page, int row, int column, int x, int y, DisplayManager* dm) override;
  int OnJoystickButton(int button, int pressed) override;
  int AddPropertyPages(CDlgKalimoPropertySheet* sheet, int page, int row, int column) override;
  int OnPropertiesClosed(int result, int page, int row, int column) override;
  int OnPropertiesApply(int page, int row, int column) override;
  int AddOptionPages(CDlgKalimoPropertySheet* sheet) override;
  int OnOptionsClosed(int result) override;
  int OnOptionsApply() override;
  void OnStartRecording() override;
  void OnStopRecording() override;
  void OnCalibrateIntensity() override;
  void OnProgramCommand(int index) override;
  void OnUpdateCommandUI(CCmdUI* state) override;

  // The program's commands.
  void OnCommand5202();  // play the target note
  void OnCommand5203();  // cut the selected frequencies
  void OnCommand5204();  // directed mode
  void OnCommand5205();  // free mode

  // A frequency rounded to the nearest semitone above C of the converter's octave 0 (32.703 Hz);
  // 0 for a frequency that is not above 0 or not finite.
  static float RoundToSemitone(float frequency);
  void AddMedianPoint(float intensity, float f0);
  void StorePoint(float frequency, float level);
  void FreeStoredPoints();
  void PlayNoteAtSemitone(int semitone) override;
  void ReadSettings();

  // Read-outs.
  GraphPhonetogram* GetGraph() const;
  GraphVUMeter* GetLevelMeter() const;
  GraphLabelledCursor* GetMarker() const;
  PhonetogramSettings& GetSettings() { return settings_; }
  int IsSessionRunning() const { return sessionRunning_ ? 1 : 0; }
  int IsCalibrating() const { return calibrating_; }
  int IsFree() const { return free_; }
  int IsRegisterSent() const { return registerSent_; }
  int GetMedianCount() const { return medianCount_; }
  std::uint32_t GetIgnoreUntil() const { return ignoreUntil_; }
  float GetLastIntensity() const { return lastIntensity_; }
  const std::vector<StoredPoint>& GetStoredPoints() const { return storedPoints_; }
  std::size_t GetStoredCapacity() const { return storedCapacity_; }
  const char* GetDocTypeName() const { return docTypeName_.c_str(); }
  int GetNoteStyle() const { return noteStyle_; }
  // The marker's text for a frequency: "%d Hz (%s) [%.1f,%.1f] dB".
  std::string MarkerText(float frequency);

 private:
  void ApplySettingsToGraph();
  void ShowRanges();
  void PlayNote(float frequency);
  void DeleteGraphs();
  // The register the target needs, told to the recorder (the same settings the idle pass sends).
  void AskTargetRegister();
  // Drops the values of a batch still waiting for their partner.
  void ForgetBatch();
  // Whether a played note still silences the values.
  bool IgnoringValues() const;

  // The page's graphs and the marker, made by Initialize: the engine owns them. Markers die with
  // the last two-dimensional graph, so every pointer is checked against its serial before use.
  GraphPhonetogram* graph_ = nullptr;
  unsigned long long graphSerial_ = 0;
  GraphVUMeter* meter_ = nullptr;
  GraphLabelledCursor* marker_ = nullptr;
  unsigned long long markerSerial_ = 0;
  DisplayManager* pagesManager_ = nullptr;

  std::string docTypeName_;
  int noteStyle_ = 0;
  std::unique_ptr<cUnitConverter> noteNames_;
  // Real-time session.
  bool sessionRunning_ = false;
  std::uint32_t sessionStart_ = 0;
  int calibrating_ = 0;
  int registerSent_ = 0;
  // The register is asked for at the session's first value.
  bool registerDue_ = false;
  float lastIntensity_ = 0;
  // A batch's F0 waiting for the intensity of the same batch, or its intensity waiting for its F0.
  bool f0Waiting_ = false;
  float waitingF0_ = 0;
  bool levelWaiting_ = false;
  int medianCount_ = 0;
  std::array<MedianPair, kMedianLength> median_{};
  std::uint32_t ignoreUntil_ = 0;
  int free_ = 1;
  // Points of a loaded document, replayed into the graph when the pages are built; grown by
  // kStoredPointsStep at a time.
  std::vector<StoredPoint> storedPoints_;
  std::size_t storedCapacity_ = 0;
  PhonetogramSettings settings_;
  std::unique_ptr<CDlgPropPhonetogram> settingsPage_;
  // The note played last: the request is written at once, but the signal stays until the next.
  std::unique_ptr<DataSignal> note_;
};
