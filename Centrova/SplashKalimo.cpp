/*
 * Shows a captionless picture dialog that ends itself. Create starts the timer and captures the
 * mouse; a timer tick or a left press then leads to Close, which undoes both and destroys the
 * window.
 */
#include "SplashKalimo.h"

#include <string>

#include "DialogTemplate.h"
#include "MouseCapture.h"

namespace centrova {

namespace {

void RegisterSplashTemplate() {
  if (torvi::ui::FindDialogTemplate(CSplashKalimo::kTemplateId)) return;
  DialogTemplate t;
  // The picture takes the bitmap's own size and the window the picture's.
  t.cx = 240;
  t.cy = 120;
  t.captionless = true;
  t.controls = {
      {IDC_STATIC, DialogControlKind::Picture, 0, 0, 240, 120, std::to_string(CSplashKalimo::kBitmapId), SS_BITMAP},
  };
  torvi::ui::RegisterDialogTemplate(CSplashKalimo::kTemplateId, t);
}

}  // namespace

CSplashKalimo::CSplashKalimo() : CDialog((RegisterSplashTemplate(), kTemplateId)) {}

CSplashKalimo::~CSplashKalimo() {
  // The null test matters when there is no window: a null Widget() would otherwise equal a null
  // capture.
  if (torvi::ui::GetCapture() != nullptr && torvi::ui::GetCapture() == Widget()) torvi::ui::ReleaseCapture();
}

BOOL CSplashKalimo::Create(CWnd* parent) {
  if (!CDialog::Create(parent)) return FALSE;
  timer_ = SetTimer(kTimerId, kShowMs);
  // The callback keeps this pointer, so the capture must end before the object does; the
  // destructor sees to that.
  torvi::ui::SetCapture(Widget(), [this](UINT message, CPoint point) {
    if (message == WM_LBUTTONDOWN) OnLButtonDown(point);
  });
  return TRUE;
}

BOOL CSplashKalimo::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CSplashKalimo::OnTimer(UINT id) {
  if (id == kTimerId) Close();
}

void CSplashKalimo::OnLButtonDown(CPoint) { Close(); }

void CSplashKalimo::Close() {
  // Timer and capture are given up while the window still exists.
  KillTimer(timer_);
  if (torvi::ui::GetCapture() == Widget()) torvi::ui::ReleaseCapture();
  DestroyWindow();
}

}  // namespace centrova
