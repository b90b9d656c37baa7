// The recording sessions: create, delete, choose the current one, and give each program a data
// folder in a session.
#pragma once

#include <string>

#include "CDialog.h"

namespace centrova {

class CDlgSession : public CDialog {
 public:
  static constexpr UINT kTemplateId = 17016;
  // The longest session name.
  static constexpr int kNameChars = 79;
  // The most programs one "Set path" serves.
  static constexpr int kMaxSelected = 80;

  explicit CDlgSession(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;

  // Raised while the dialog itself writes the path field.
  int GetUpdateCount() const { return update_; }

 private:
  void FillSessions(const std::string& select);
  void OnSelChangeSession();
  void OnEditChangeSession();
  void OnSelChangeApplications();
  void OnChangePath();
  void OnBrowse();
  void OnAddSession();
  void OnDeleteSession();
  void OnSetPath();

  int update_ = 0;
};

}  // namespace centrova
