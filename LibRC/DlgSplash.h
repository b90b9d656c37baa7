// The editor's splash window: its picture, the program's version and maker and a text, closed by
// itself after eight seconds or at once by a click anywhere (it holds the mouse while it shows).
#pragma once

#include <string>

#include "CDialog.h"
#include "CPoint.h"

namespace chunkel {

class DlgSplash : public CDialog {
  DECLARE_RUNTIME_CLASS(DlgSplash, CDialog)

 public:
  static constexpr UINT kTimerId = 1999;
  static constexpr UINT kShowMs = 8000;

  explicit DlgSplash(const char* text, CWnd* parent = nullptr);
  ~DlgSplash() override;

  // The modeless window, then its timer and the mouse capture.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTimer(UINT id) override;
  void OnLButtonDown(UINT flags, CPoint point);

  const std::string& VersionLine() const { return version_; }
  const std::string& MakerLine() const { return maker_; }
  const std::string& Text() const { return text_; }

 private:
  void Close();

  std::string version_;
  std::string maker_;
  std::string text_;
  int depth_ = 4;
  UINT timer_ = 0;
};

}  // namespace chunkel
