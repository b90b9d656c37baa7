#include "CAboutDlg.h"

#include <algorithm>

#include "CommonStrings.h"
#include "KalimoDialog.h"
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "LibVersionInfo.h"

namespace {

void RegisterAboutTemplate() {
  if (torvi::ui::FindDialogTemplate(CAboutDlg::kTemplateId)) return;
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 201;
  t.cy = 66;
  t.caption = "About";
  t.controls = {
      {1, K::DefPushButton, 75, 45, 50, 14, "OK", 0},
      {1023, K::Static, 39, 30, 148, 8, "", SS_CENTER},
      {1020, K::Static, 40, 16, 147, 8, "Application Version ?", SS_CENTER},
      {IDC_STATIC, K::Picture, 7, 7, 21, 20, "128", SS_ICON},
  };
  torvi::ui::RegisterDialogTemplate(CAboutDlg::kTemplateId, t);
}

}  // namespace

// The comma expression registers the template before the base class receives its id.
// FillVersionTexts runs in the body, once both strings exist.
CAboutDlg::CAboutDlg(CWnd* parent) : CDialog((RegisterAboutTemplate(), kTemplateId), parent) { FillVersionTexts(); }

void CAboutDlg::FillVersionTexts() {
  version_.clear();
  copyright_.clear();
  // The running executable's own block: looked up by its name, "<program>.exe" would be searched
  // for in the applications folder, which may hold another build of the suite, or none.
  LibVersionInfo info;
  // Without a version block both texts stay empty, since they were cleared above.
  if (!info.IsValid()) return;
  const std::string title = torvi::res::FirstLine(CommonString(128));
  const char* product = info.GetValue("ProductVersion");
  std::string version = product ? product : "";
  // A version written with commas, such as 1,2,0,0, is shown as 1.2.0.0.
  std::replace(version.begin(), version.end(), ',', '.');
  version_ = title + " " + version;
  const char* copyright = info.GetValue("LegalCopyright");
  copyright_ = copyright ? copyright : "";
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(torvi::res::AfterFirstLine(CommonString(57664)).c_str());
  return TRUE;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1020, version_);
  DDX_Text(pDX, 1023, copyright_);
}
