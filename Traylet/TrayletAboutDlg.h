// The task-bar icon's About box (dialog 100): its icon, its name with its version, and the
// maker's copyright, both from its own version block.
#pragma once

#include <string>

#include "CDialog.h"

namespace traylet {

class CTrayletAboutDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 100;

  explicit CTrayletAboutDlg(CWnd* parent = nullptr);

  const std::string& GetVersionText() const { return version_; }
  const std::string& GetCopyrightText() const { return copyright_; }
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  std::string version_;
  std::string copyright_;
};

}  // namespace traylet
