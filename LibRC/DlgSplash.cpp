/*
 * Shows a modeless window ended by a timer or a mouse press. Create opens it, starts the timer and
 * captures the mouse; both endings go through Close, which undoes these before destroying the
 * window.
 */
#include "DlgSplash.h"

#include "ApplicationProfile.h"
#include "DataExchange.h"
#include "LibRCResources.h"
#include "MouseCapture.h"
#include "SystemAppVersion.h"

namespace chunkel {

DlgSplash::DlgSplash(const char* text, CWnd* parent)
    : CDialog((RegisterEditorDialogs(), IDD_SPLASH), parent), text_(text != nullptr ? text : "") {
  SystemAppVersion block((torvi::sys::ApplicationProfile::ApplicationName() + ".exe").c_str());
  if (block.IsValid()) {
    version_ = ProgramTitle() + " " + block.GetProductVersion(depth_);
    maker_ = block.GetCompanyName();
  }
}

DlgSplash::~DlgSplash() {
  // The capture's callback holds this object's address and must not outlast it. A capture held by
  // another widget is left alone.
  if (HasWindow() && torvi::ui::GetCapture() == Widget()) torvi::ui::ReleaseCapture();
}

BOOL DlgSplash::Create(UINT templateId, CWnd* parent) {
  (void)templateId;  // the splash has one template, already chosen at construction
  // On failure neither the timer nor the capture has been started.
  if (!CDialog::Create(parent)) return FALSE;
  timer_ = SetTimer(kTimerId, kShowMs);
  torvi::ui::SetCapture(Widget(), [this](UINT message, CPoint point) {
    if (message == WM_LBUTTONDOWN) OnLButtonDown(0, point);
  });
  return TRUE;
}

BOOL DlgSplash::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  CenterWindow();
  return result;
}

void DlgSplash::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1020, version_);
  DDX_Text(pDX, 1023, maker_);
  DDX_Text(pDX, 1021, text_);
}

void DlgSplash::OnTimer(UINT id) {
  if (id == kTimerId) Close();
  CDialog::OnTimer(id);
}

void DlgSplash::OnLButtonDown(UINT, CPoint) { Close(); }

void DlgSplash::Close() {
  KillTimer(kTimerId);
  // Released before DestroyWindow, while Widget() can still be compared with the capture's holder.
  if (torvi::ui::GetCapture() == Widget()) torvi::ui::ReleaseCapture();
  DestroyWindow();
}

}  // namespace chunkel
