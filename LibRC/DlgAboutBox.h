// The editor's about box: the program's title with its product version, and its maker, from the
// version block of the program's executable.
#pragma once

#include <string>

#include "CDialog.h"

namespace chunkel {

class DlgAboutBox : public CDialog {
  DECLARE_RUNTIME_CLASS(DlgAboutBox, CDialog)

 public:
  // The depth (parts of the version shown) is kept between 1 and 4. An empty title takes the
  // caption from the string table.
  DlgAboutBox(int depth = 4, const char* title = "", CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  const std::string& VersionLine() const { return version_; }
  const std::string& ExtraLine() const { return extra_; }
  const std::string& MakerLine() const { return maker_; }
  int Depth() const { return depth_; }

 private:
  std::string version_;
  std::string extra_;
  std::string maker_;
  int depth_;
  std::string title_;
};

}  // namespace chunkel
