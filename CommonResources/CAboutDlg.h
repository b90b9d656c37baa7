// The About box of every program (template 205): the program's title with its product version,
// and the copyright, both from the program's own version block.
#pragma once

#include <string>

#include "CDialog.h"

class CAboutDlg : public CDialog {
  DECLARE_RUNTIME_CLASS(CAboutDlg, CDialog)

 public:
  static constexpr UINT kTemplateId = 205;

  explicit CAboutDlg(CWnd* parent = nullptr);

  void FillVersionTexts();
  const std::string& GetVersionText() const { return version_; }
  const std::string& GetCopyrightText() const { return copyright_; }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  std::string version_;
  std::string copyright_;
};
