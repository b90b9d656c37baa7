// The system page: the installed program files with their versions, the operating system, the
// physical memory and the free disk space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CPropertyPage.h"

namespace centrova {

class CDlgPropPageSystem : public CPropertyPage {
  DECLARE_RUNTIME_CLASS(CDlgPropPageSystem, CPropertyPage)

 public:
  static constexpr UINT kTemplateId = 18000;

  CDlgPropPageSystem();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // One program file and its version.
  struct ProgramFile {
    std::string name;  // the Windows name ("Timbrix.exe")
    std::string version;
  };
  // The lines of the program list: each name padded to the longest name plus five, a tab, the
  // version, "\r\n".
  static std::string FormatProgramList(const std::vector<ProgramFile>& files);
  // The versioned executables of a folder, by name.
  static std::vector<ProgramFile> ListProgramFiles(const std::string& folder);
  // "%lu MB" of a byte count.
  static std::string MemoryText(std::uint64_t bytes);
  // "%lu MB Free", or "Unavailable" without a figure.
  static std::string FreeSpaceText(std::optional<std::uint64_t> bytes);

  const std::string& GetProgramList() const { return programList_; }

 private:
  std::string programList_;
  std::string systemText_;
};

}  // namespace centrova
