// The board recorder's view: the live gauges of every recorded channel, the continuous
// acquisition with its analysis thread (F0 and intensity of the latest buffer), the recording
// commands from the keyboard, the menu and the joystick, the work files and the real-time feed,
// and the end of a session: the signal files and "UVOEOA", or "UVOABORTACQ" when the analysis
// program gets no recording. It also carries the front-end commands the analysis programs send.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CView.h"
#include "DTBoardBuffer.h"
#include "WinTypes.h"

class CCapturoDoc;
class CCmdUI;
class CPropertyRecording;
class DisplayManager;
class GraphBar;
class cPitchDetector;

namespace capturo {

// The view's commands.
enum ViewCommand : UINT {
  kCmdNew = 32772,
  kCmdStart = 32773,
  kCmdStop = 32774,
  kCmdSettings = 32776,
  kCmdAirflowCalibration = 32778,
  kCmdSave = 57603,
  kCmdPrint = 57607,
  kCmdPrintDirect = 57608,
  kCmdPrintPreview = 57609,
  kCmdRegisterLow = 5350,
  kCmdRegisterMedium = 5351,
  kCmdRegisterHigh = 5352,
  kCmdRegisterVeryHigh = 5353,
  kCmdRegisterSoprano = 5354,
};

// What the user-interface thread and the analysis thread share; every field is read and written
// under `lock`.
struct AnalysisContext {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  bool done = false;
  bool newBuffer = false;
  DTBoardBuffer buffer;
  bool intensityOn = false;
  bool f0On = false;
  bool f0FromEgg = false;
  float speechRate = 0.0f;
  float f0Rate = 0.0f;
  float f0Maximum = 0.0f;
  double f0 = 0.0;         // Hz, 0 when unvoiced
  double intensity = 0.0;  // dB
  long analysed = 0;       // buffers the thread has finished
  bool hold = false;       // the thread takes no buffer: it stays busy with the one it has (tests)
};

// The measurements of one board buffer; the F0 detector is kept from one buffer to the next and
// made anew when the channels' counts change.
class BufferAnalysis {
 public:
  BufferAnalysis();
  ~BufferAnalysis();
  BufferAnalysis(const BufferAnalysis&) = delete;
  BufferAnalysis& operator=(const BufferAnalysis&) = delete;

  // Builds the detector for the buffer's speech (speech channel 2 for an F0 from the EGG) and F0
  // input; false when F0 cannot be measured.
  bool Prepare(const DTBoardBuffer& buffer, float speechRate, float f0Rate, bool fromEgg);
  // The intensity row's level in dB (silence: the frames' floor), 0 when off.
  static double Intensity(const DTBoardBuffer& buffer);
  // The median F0 of the buffer in Hz, 0 when unvoiced or when the detector fails.
  double F0(const DTBoardBuffer& buffer, float speechRate, float f0Rate, bool fromEgg, float f0Maximum);

 private:
  std::unique_ptr<cPitchDetector> detector_;
  long speechCount_ = -1;
  long f0Count_ = -1;
  bool possible_ = false;
};

// The analysis thread's body: F0 and intensity of every buffer handed over, until stopped.
void RunAnalysis(AnalysisContext* context);

}  // namespace capturo

class CCapturoView : public CView {
  DECLARE_RUNTIME_CLASS(CCapturoView, CView)

 public:
  static constexpr UINT kTimerId = 1967;
  static constexpr unsigned kTimerMs = 250;
  static constexpr std::uint32_t kCalibrationDelayMs = 2500;
  static constexpr std::uint32_t kSilenceTraceMs = 1000;
  static constexpr double kIntensityMaximum = 110.0;

  CCapturoView();
  ~CCapturoView() override;

  CCapturoDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  void OnDraw(CDC* pDC) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnTimer(UINT id) override;
  // The gauge page on paper: the display's own printing.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* info) override;
  void OnPrint(CDC* pDC, CPrintInfo* info) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* info) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The state of one of the view's commands; FALSE when the view has no rule for it.
  BOOL OnUpdateCmdUI(CCmdUI* state);
  // One idle pass; TRUE asks for another.
  BOOL OnIdle(LONG count);
  BOOL Idle();
  // The board's notices and the joystick's buttons; TRUE when consumed.
  BOOL PreTranslateMessage(MSG* msg);
  // The window goes: the analysis thread ends first.
  void OnDestroy();

  // 0 when the analog input is held elsewhere; then nothing is acquired.
  int StartAcquisition();
  void StopAcquisition();
  // The thread's parameters follow the table and the command line.
  void UpdateThreadParameters();

  void OnStart();
  void OnStop();
  void OnNew();
  void OnSave();
  // The recording settings sheet, filled from the table and the document; OK applies it.
  void OnSettings();
  // The pages' values into the table, the front end and the display; `afterOk` also writes the
  // low-pass flags (Apply only redraws).
  void ApplySettings(CPropertyRecording* sheet, bool afterOk = false);
  // "TORVIRECORDHARDWARESETTING": an option of a channel's front end. An option outside the
  // channel's range changes nothing.
  void OnHardwareSetting(FOURCC code, int option);
  // The calibration pulse; the offsets are taken from the first buffer 2.5 s later.
  void OnAirflowCalibration();
  void OnF0Register(int reg);
  // The millisecond time of the pending calibration request, 0 when none.
  std::uint32_t GetCalibrationRequest() const { return calibrationRequest_; }

  // What the view holds, for the frame and the tests.
  BOOL IsRecording() const { return recording_; }
  BOOL IsRecordedNotSaved() const { return recordedNotSaved_; }
  BOOL IsAcquiring() const { return analysis_ != nullptr; }
  BOOL IsJoystickCaptured() const { return joystickCaptured_; }
  DisplayManager* GetDisplayManager() const { return manager_.get(); }
  std::uint64_t GetBytesWritten() const { return bytesWritten_; }
  double GetF0() const { return f0_; }
  double GetIntensity() const { return intensity_; }
  // Buffers taken from the board, and of them those handed to the analysis thread.
  long GetBuffersTaken() const { return buffersTaken_; }
  long GetBuffersHandedOver() const { return buffersHandedOver_; }
  long GetBuffersAnalysed() const;
  // "UVOEOA" or "UVOABORTACQ" went out.
  bool HasToldEnd() const { return endTold_; }
  // The analysis context, for tests that hold its lock to keep the thread busy.
  capturo::AnalysisContext* GetAnalysisContext() const { return analysis_.get(); }

 private:
  void BuildDisplay();
  void TakeBoardBuffer();
  // The latest buffer into the work files while recording, and into the record map.
  void StoreLatestBuffer();
  void UpdateGauges();
  // The recording stops as Stop does after a work file could not be written.
  void StopAfterWriteFault(int row);
  void ShowLostBuffers();
  void Beep();
  void ReleaseJoystick();
  void Broadcast(bool endOfAcquisition);
  void StopAnalysisThread();
  bool IsClient() const;

  std::unique_ptr<DisplayManager> manager_;
  std::unique_ptr<capturo::AnalysisContext> analysis_;
  std::thread thread_;
  DTBoardBuffer latest_;
  BOOL recording_ = FALSE;
  BOOL recordedNotSaved_ = FALSE;
  BOOL joystickCaptured_ = FALSE;
  bool newData_ = false;
  bool endTold_ = false;
  bool registered_ = false;
  std::uint64_t bytesWritten_ = 0;
  std::uint32_t calibrationRequest_ = 0;
  std::uint32_t lastBufferMs_ = 0;
  std::uint32_t recordingStartMs_ = 0;
  double f0_ = 0.0;
  double intensity_ = 0.0;
  long buffersTaken_ = 0;
  long buffersHandedOver_ = 0;
  long lostShown_ = 0;
};
