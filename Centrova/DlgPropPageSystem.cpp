/*
 * Collects the facts about the installation and shows them read-only. The constructor gathers the
 * program list and the system text, which DoDataExchange later puts into the controls; memory and
 * disk space are read only when the page opens, in OnInitDialog. The program list takes two steps:
 * ListProgramFiles picks and sorts the files, FormatProgramList lays them out. Without a registry
 * object the list stays empty and the system text is asked from the system directly.
 */
#include "DlgPropPageSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "CentrovaText.h"
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "LibFilePath.h"
#include "LibRegistry.h"
#include "LibVersionInfo.h"
#include "SystemInfo.h"

namespace centrova {

namespace {

using K = DialogControlKind;
namespace fs = std::filesystem;

constexpr int kProgramList = 1903;
constexpr int kSystemText = 17224;
constexpr int kMemory = 17222;
constexpr int kDiskSpace = 17223;
constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

void RegisterSystemPageTemplate() {
  if (torvi::ui::FindDialogTemplate(CDlgPropPageSystem::kTemplateId)) return;
  DialogTemplate t;
  t.cx = 260;
  t.cy = 210;
  t.caption = "Systeme";
  t.controls = {
      {1902, K::GroupBox, 7, 7, 246, 110, "Logiciels", 0},
      {1904, K::Static, 15, 20, 100, 8, "Nom du fichier", 0},
      {1905, K::Static, 130, 20, 100, 8, "Version", 0},
      {kProgramList, K::Edit, 15, 31, 230, 78, "", ES_MULTILINE | ES_READONLY},
      {17219, K::GroupBox, 7, 123, 246, 80, "Systeme d'exploitation", 0},
      {kSystemText, K::Static, 15, 137, 230, 8, "", 0},
      {17220, K::Static, 15, 157, 100, 8, "Memoire physique", 0},
      {kMemory, K::Static, 130, 157, 115, 8, "", 0},
      {17221, K::Static, 15, 177, 100, 8, "Espace disque", 0},
      {kDiskSpace, K::Static, 130, 177, 115, 8, "", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgPropPageSystem::kTemplateId, t);
}

// The manager's "%lu" text with the figure put in.
std::string WithFigure(UINT id, std::uint64_t figure) {
  std::string text = LoadText(id);
  // Only the first "%lu" is replaced, and a text without one, the empty text included, comes back
  // unchanged. "%lu MB" with 512 gives "512 MB".
  const auto at = text.find("%lu");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(figure));
  return text;
}

bool IsExecutableFile(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  const fs::perms p = entry.status(error).permissions();
  // One execute bit of the three is enough: mode 0744 passes, 0644 does not.
  return (p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

}  // namespace

// As the base class is initialised first, the comma expression registers the template before its
// id is handed over.
CDlgPropPageSystem::CDlgPropPageSystem() : CPropertyPage((RegisterSystemPageTemplate(), kTemplateId), 17465) {
  LibRegistry* registry = LibRegistry::GetInstance();
  if (registry != nullptr) {
    LibFilePath applications;
    registry->GetApplicationsPath(&applications);
    programList_ = FormatProgramList(ListProgramFiles(applications.GetFolder()));
    registry->GetWindowsVersionText(systemText_);
  } else {
    systemText_ = torvi::sys::SystemVersionText();
  }
}

std::vector<CDlgPropPageSystem::ProgramFile> CDlgPropPageSystem::ListProgramFiles(const std::string& folder) {
  std::vector<ProgramFile> files;
  std::error_code error;
  // The error code keeps the iterator from throwing. A folder that cannot be opened gives an empty
  // list; a failure further on ends the loop and keeps the files found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!IsExecutableFile(*it)) continue;
    LibVersionInfo info(it->path().c_str());
    // A file is listed only if it passes all three tests: an execute bit, readable version
    // information and a "FileVersion" that is not empty.
    if (!info.IsValid()) continue;
    const char* version = info.GetValue("FileVersion");
    if (version == nullptr || *version == '\0') continue;
    // The extension is added to the name on disk: a file "Timbrix" is listed as "Timbrix.exe".
    files.push_back({it->path().filename().string() + ".exe", version});
  }
  // A directory is read in no particular order. The comparison goes by character code, so capitals
  // sort before small letters.
  std::sort(files.begin(), files.end(), [](const ProgramFile& a, const ProgramFile& b) { return a.name < b.name; });
  return files;
}

std::string CDlgPropPageSystem::FormatProgramList(const std::vector<ProgramFile>& files) {
  std::size_t width = 0;
  for (const ProgramFile& f : files) width = std::max(width, f.name.size());
  std::string text;
  for (const ProgramFile& f : files) {
    text += f.name;
    // The width is the longest name's, so the count cannot fall below 5. With "Roamix.exe" (10)
    // and "Timbrix.exe" (11) the width is 11: the first gets 6 spaces, the second 5.
    text.append(width + 5 - f.name.size(), ' ');
    text += '\t';
    text += f.version;
    // A multi-line edit control breaks lines at "\r\n", not at a lone "\n".
    text += "\r\n";
  }
  return text;
}

// The division drops the remainder: 1,572,864 bytes, one and a half megabytes, show as 1.
std::string CDlgPropPageSystem::MemoryText(std::uint64_t bytes) { return WithFigure(17461, bytes / kMegabyte); }

std::string CDlgPropPageSystem::FreeSpaceText(std::optional<std::uint64_t> bytes) {
  // Zero bytes still count as a figure and show as 0; only an empty optional gives the other text.
  return bytes ? WithFigure(17460, *bytes / kMegabyte) : LoadText(17462);
}

BOOL CDlgPropPageSystem::OnInitDialog() {
  const std::pair<int, UINT> labels[] = {{1902, 17467}, {1904, 17469}, {1905, 17470}, {17219, 17466},
                                         {17220, 17463}, {17221, 17464}};
  for (const auto& [control, text] : labels) SetDlgItemText(control, LoadText(text).c_str());
  const BOOL result = CPropertyPage::OnInitDialog();
  SetDlgItemText(kMemory, MemoryText(torvi::sys::PhysicalMemoryBytes()).c_str());
  std::error_code error;
  const fs::path current = fs::current_path(error);
  // The figure is for the disk that holds the current directory. If that directory cannot be
  // determined, the page shows the text for a missing figure.
  SetDlgItemText(kDiskSpace, FreeSpaceText(error ? std::nullopt : torvi::sys::FreeDiskBytes(current.string())).c_str());
  return result;
}

void CDlgPropPageSystem::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // The texts only go to the controls; there is nothing to read back when the page is saved.
  if (pDX->m_bSaveAndValidate) return;
  SetDlgItemText(kProgramList, programList_.c_str());
  SetDlgItemText(kSystemText, systemText_.c_str());
}

}  // namespace centrova
