/*
 * Builds the About box from a template registered in code and fills its two text lines from the
 * version block of the executable named by ProgramName(). The constructor reads the block once
 * into two strings, which the data exchange later moves to the controls.
 */
#include "TrayletAboutDlg.h"

#include <algorithm>

#include "DataExchange.h"
#include "DialogTemplate.h"
#include "LibVersionInfo.h"
#include "ProgramName.h"

namespace traylet {

namespace {

constexpr UINT kVersionText = 1020;
constexpr UINT kCopyrightText = 1023;

void RegisterTemplate() {
  // Runs at each construction; a template already registered is kept as it is.
  if (torvi::ui::FindDialogTemplate(CTrayletAboutDlg::kTemplateId)) return;
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 217;
  t.cy = 55;
  t.caption = "About Traylet";
  t.controls = {
      {IDC_STATIC, K::Picture, 11, 17, 21, 20, "128", SS_ICON},
      {kVersionText, K::Static, 40, 10, 119, 8, "Traylet Version 1.0", 0},
      {kCopyrightText, K::Static, 40, 25, 119, 8, "Copyright (C) 2000", 0},
      {IDOK, K::DefPushButton, 178, 7, 32, 14, "OK", 0},
  };
  torvi::ui::RegisterDialogTemplate(CTrayletAboutDlg::kTemplateId, t);
}

}  // namespace

// The comma operator registers the template before the base class receives its identifier; the
// constructor's body would run too late for that.
CTrayletAboutDlg::CTrayletAboutDlg(CWnd* parent) : CDialog((RegisterTemplate(), kTemplateId), parent) {
  LibVersionInfo info((torvi::ProgramName() + ".exe").c_str());
  // Without a version block both strings stay empty.
  if (!info.IsValid()) return;
  // Each value is the object's one result text: copied before the next is asked.
  const char* product = info.GetValue("ProductName");
  const std::string name = product ? product : "Traylet";
  const char* number = info.GetValue("ProductVersion");
  std::string version = number ? number : "";
  std::replace(version.begin(), version.end(), ',', '.');
  version_ = name + " Version " + version;
  const char* copyright = info.GetValue("LegalCopyright");
  copyright_ = copyright ? copyright : "";
}

void CTrayletAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kVersionText, version_);
  DDX_Text(pDX, kCopyrightText, copyright_);
}

}  // namespace traylet
