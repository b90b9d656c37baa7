// The board recorder's view: registers itself with the application, shows the board's name, and
// carries the front-end commands: the hardware settings that analysis programs send, the airflow
// calibration and the five F0 registers.
#pragma once

#include <cstdint>

#include "CView.h"
#include "WinTypes.h"

class CCapturoDoc;
class CCmdUI;

namespace capturo {

// The view's commands.
enum ViewCommand : UINT {
  kCmdNew = 32772,
  kCmdStart = 32773,
  kCmdStop = 32774,
  kCmdSettings = 32776,
  kCmdAirflowCalibration = 32778,
  kCmdRegisterLow = 5350,
  kCmdRegisterMedium = 5351,
  kCmdRegisterHigh = 5352,
  kCmdRegisterVeryHigh = 5353,
  kCmdRegisterSoprano = 5354,
};

}  // namespace capturo

class CCapturoView : public CView {
  DECLARE_RUNTIME_CLASS(CCapturoView, CView)

 public:
  CCapturoView();
  ~CCapturoView() override;

  CCapturoDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The state of one of the view's commands; FALSE when the view has no rule for it.
  BOOL OnUpdateCmdUI(CCmdUI* state);
  // One idle pass; TRUE asks for another.
  BOOL OnIdle(LONG count);

  // "TORVIRECORDHARDWARESETTING": an option of a channel's front end. An option outside the
  // channel's range changes nothing.
  void OnHardwareSetting(FOURCC code, int option);
  // The calibration pulse; the offsets are taken from the buffers that follow it.
  void OnAirflowCalibration();
  void OnF0Register(int reg);
  // The millisecond time of the pending calibration request, 0 when none.
  std::uint32_t GetCalibrationRequest() const { return calibrationRequest_; }

 private:
  // The live display, the work files and the front end follow the changed table.
  void ApplyFrontEnd();

  std::uint32_t calibrationRequest_ = 0;
};
