#include "DlgAboutBox.h"

#include <algorithm>

#include "ApplicationProfile.h"
#include "DataExchange.h"
#include "LibRCResources.h"
#include "SystemAppVersion.h"

namespace chunkel {

namespace {
constexpr UINT kAboutCaption = 57664;
}

DlgAboutBox::DlgAboutBox(int depth, const char* title, CWnd* parent)
    : CDialog((RegisterEditorDialogs(), IDD_ABOUTBOX), parent), depth_(std::clamp(depth, 1, 4)),
      title_(title != nullptr ? title : "") {
  SystemAppVersion block((torvi::sys::ApplicationProfile::ApplicationName() + ".exe").c_str());
  if (block.IsValid()) {
    version_ = ProgramTitle() + " " + block.GetProductVersion(depth_);
    maker_ = block.GetCompanyName();
  }
}

void DlgAboutBox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1020, version_);
  DDX_Text(pDX, 1021, extra_);
  DDX_Text(pDX, 1023, maker_);
}

BOOL DlgAboutBox::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  if (title_.empty()) {
    // The caption is the text after the first line break of the about string, which the table
    // does not hold: the box then has no caption.
    const std::string text = EditorString(kAboutCaption);
    const auto br = text.find('\n');
    title_ = br == std::string::npos ? std::string() : text.substr(br + 1);
  }
  SetWindowText(title_.c_str());
  return result;
}

}  // namespace chunkel
