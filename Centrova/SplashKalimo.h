// The manager's splash window (dialog 17010): the suite's picture, closed by itself after four
// seconds or at once by a click. It holds the mouse while it shows, so the click may come anywhere.
#pragma once

#include "CDialog.h"

namespace centrova {

class CSplashKalimo : public CDialog {
  DECLARE_RUNTIME_CLASS(CSplashKalimo, CDialog)

 public:
  static constexpr UINT kTemplateId = 17010;
  static constexpr UINT kBitmapId = 18003;
  static constexpr UINT kTimerId = 1999;
  static constexpr UINT kShowMs = 4000;

  CSplashKalimo();
  ~CSplashKalimo() override;

  // Makes the window: starts the timer and captures the mouse; centred on the screen.
  BOOL Create(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnTimer(UINT id) override;
  void OnLButtonDown(CPoint point);

 private:
  void Close();
  UINT timer_ = 0;
};

}  // namespace centrova
