// A dialog built from its template: controls by id placed in dialog units converted with the
// dialog font's base units, modal (DoModal gives IDOK or IDCANCEL) or modeless, data exchange
// through DoDataExchange, and the controls' notices delivered to OnCommand by control id.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CRect.h"
#include "CSize.h"
#include "DialogTemplate.h"
#include "Object.h"
#include "UserMessage.h"
#include "WinTypes.h"
#include "WindowMessage.h"

class CDataExchange;
class CWnd;
class QWidget;

using torvi::IDCANCEL;
using torvi::IDOK;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

class CDialog : public CObject {
  DECLARE_RUNTIME_CLASS(CDialog, CObject)

 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally: IDOK or IDCANCEL (or EndDialog's value); -1 when the template is
  // missing.
  virtual int DoModal();
  // Makes the dialog as a modeless window, hidden until ShowWindow.
  BOOL Create(CWnd* parent = nullptr);
  // Makes the dialog as a child panel inside another widget (property pages, file dialog panels).
  BOOL CreateInside(QWidget* parent);
  BOOL DestroyWindow();
  BOOL ShowWindow(int command);
  // Centres the window on its screen.
  void CenterWindow();
  void EndDialog(int result);
  // The value given to EndDialog; 0 while the dialog runs.
  int GetResult() const;
  BOOL HasWindow() const;

  // Exchanges the controls and the members: TRUE saves and validates, FALSE fills the controls
  // (notices are suppressed meanwhile). FALSE when a validation refused a value.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void SetWindowText(const char* text);
  std::string GetWindowText() const;

  // The dialog's suite handle, given on first use (a top-level window: it then also receives the
  // suite's broadcasts).
  HWND GetSafeHwnd();
  // Timers send WM_TIMER (wParam the id) to the dialog while it has a window; SetTimer answers
  // the id used.
  UINT SetTimer(UINT id, UINT elapse);
  BOOL KillTimer(UINT id);
  // What the dialog receives through the message bus (posts, its timers), after the
  // application's filter. The base hands WM_TIMER to OnTimer; answers 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT id);

  // Controls by id; calls on a missing control do nothing and read as empty.
  BOOL HasControl(int id) const;
  void SetDlgItemText(int id, const char* text);
  std::string GetDlgItemText(int id) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void EnableDlgItem(int id, BOOL enable);
  BOOL IsDlgItemEnabled(int id) const;
  void ShowDlgItem(int id, BOOL show);
  BOOL IsDlgItemVisible(int id) const;
  void GotoDlgCtrl(int id);
  // The id of the control with the keyboard focus, 0 when none.
  int GetFocusId() const;
  void LimitText(int id, int chars);
  // Combo and list boxes.
  void ResetContent(int id);
  int AddString(int id, const char* text);
  int GetCurSel(int id) const;
  void SetCurSel(int id, int index);
  int GetCount(int id) const;
  // Up-down controls.
  void SetUpDownRange(int id, int lower, int upper);
  void GetUpDownRange(int id, int& lower, int& upper) const;
  // The up-down's own position, kept within its range; setting it sends no notice.
  void SetUpDownPos(int id, int position);
  int GetUpDownPos(int id) const;
  // Trackbars: range, tick frequency (ticks shown with TBS_AUTOTICKS) and position; setting them
  // sends no scroll notice, and a position outside the range is brought inside it.
  void SetTrackbarRange(int id, int lower, int upper);
  void GetTrackbarRange(int id, int& lower, int& upper) const;
  void SetTrackbarTicFreq(int id, int frequency);
  int GetTrackbarTicFreq(int id) const;
  void SetTrackbarPos(int id, int position);
  int GetTrackbarPos(int id) const;
  // Progress bars: a 32-bit range (an empty one shows as 0..1) and a position kept within it.
  void SetProgressRange(int id, int lower, int upper);
  void GetProgressRange(int id, int& lower, int& upper) const;
  void SetProgressPos(int id, int position);
  int GetProgressPos(int id) const;
  // As if the user clicked the button: checks and notifies like a click.
  void ClickDlgButton(int id);

  // Geometry: the control's rectangle in pixels of the dialog's client area, the font's base
  // units, and a rectangle of dialog units in pixels.
  CRect GetDlgItemRect(int id) const;
  CSize GetBaseUnits() const;
  void MapDialogRect(CRect* rect) const;
  CSize GetClientSize() const;

  UINT GetTemplateId() const;
  QWidget* GetDlgItem(int id) const;
  QWidget* Widget() const;

  // Called once the dialog is shown modally, to drive it without a user (tests); returns the
  // previous hook.
  using ModalHook = std::function<void(CDialog&)>;
  static ModalHook SetModalHook(ModalHook hook);

  // Overridables.
  virtual BOOL OnInitDialog();  // fills the controls (UpdateData(FALSE))
  virtual void DoDataExchange(CDataExchange* pDX);
  // A control's notice; TRUE when handled. Unhandled clicks of IDOK and IDCANCEL reach OnOK and
  // OnCancel.
  virtual BOOL OnCommand(UINT id, UINT code);
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
