// The sound-card recorder's view: a page of live gauges (a level meter per channel, bars for
// intensity and F0), the recorder's commands, the sound input's notifications and the joystick's
// buttons, the single values of values mode, and the end of the session: the signal files and
// "UVOEOA" after a recording, "UVOABORTACQ" when the analysis program gets none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CView.h"
#include "F0BarRange.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class CCmdUI;
class CTapiroDoc;
class DisplayManager;
class GraphBar;
class GraphVUMeter;

class CTapiroView : public CView {
  DECLARE_RUNTIME_CLASS(CTapiroView, CView)

 public:
  static constexpr double kLevelMaximum = 120.0;  // dB at the top of an intensity bar
  static constexpr double kF0Maximum = 500.0;     // Hz at the top of an F0 bar before the first value
  static constexpr int kTitleHeight = 20;

  // The gauges of the page, in the order their columns come.
  enum class Gauge { LevelMeter1, IntensityBar1, F0Bar1, F0Bar2, IntensityBar2, LevelMeter2 };
  struct Column {
    Gauge gauge;
    std::string title;
  };
  // The columns the document's channels call for, and the cells of the page's two rows (a
  // switch of 2 counts two cells, the second left empty).
  static std::vector<Column> PlanColumns(const CTapiroDoc& doc);
  static int CellCount(const CTapiroDoc& doc);
  // A gauge's 16-bit level for value / maximum, held to 0..32767 (0 for a zero maximum).
  static short GaugeLevel(double value, double maximum);

  CTapiroView();
  ~CTapiroView() override;

  CTapiroDoc* GetTapiroDoc() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  void OnDraw(CDC* pDC) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The state of the view's commands; FALSE for a command it does not know.
  BOOL OnUpdateCmdUI(CCmdUI* state);
  // The gauges follow the document; values mode posts the single values.
  BOOL OnIdle();
  // Input notifications and joystick buttons; TRUE when consumed.
  BOOL PreTranslateMessage(MSG* msg);
  // "TORVIRECORDHARDWARESETTING": the F0 register (options 0 to 4) or a calibration (5).
  void OnHardwareSetting(FOURCC code, int option);
  void PostPollValues();

  // What the view shows and holds, for the frame and the tests.
  DisplayManager* GetDisplayManager() const { return manager_.get(); }
  GraphBar* GetBar(Gauge gauge) const;
  GraphVUMeter* GetMeter(int channel) const;
  double GetF0Maximum() const { return f0Range_.Maximum(); }
  int GetCurrentRegister() const { return register_; }
  BOOL IsJoystickCaptured() const { return joystickCaptured_; }
  // "UVOEOA" or "UVOABORTACQ" went out: the session's end is told.
  bool HasToldEnd() const { return endTold_; }
  int GetPageBuilds() const { return pageBuilds_; }

 private:
  void BuildPage();
  void SelectRegister(int index);
  void StartRecording();
  void StopAndFinish();
  void FinishAfterFault();
  void StartCalibration();
  void ShowSettings();
  void ShowLostInput();
  // Tells the analysis program that no recording comes, once.
  void Abort();
  void ReleaseJoystick();
  void Broadcast(UINT message);

  std::unique_ptr<DisplayManager> manager_;
  GraphVUMeter* meter1_ = nullptr;
  GraphVUMeter* meter2_ = nullptr;
  GraphBar* intensity1_ = nullptr;
  GraphBar* intensity2_ = nullptr;
  GraphBar* f01_ = nullptr;
  GraphBar* f02_ = nullptr;

  UINT msgEndOfAcquisition_ = 0;
  UINT msgAbort_ = 0;
  UINT msgPoll_ = 0;
  UINT msgEndPoll_ = 0;
  UINT msgBringToTop_ = 0;
  UINT msgHardwareSetting_ = 0;

  int register_ = 1;
  F0BarRange f0Range_;
  BOOL joystickCaptured_ = FALSE;
  bool registered_ = false;
  bool endTold_ = false;
  bool finishing_ = false;
  std::uint64_t lostShown_ = 0;
  int pageBuilds_ = 0;
};
