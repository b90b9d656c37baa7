/*
 * Adds to the file dialog a panel describing the current file, and settings kept through
 * LibToolsRegistry. The constructor reads the start folder and filter, and OnInitDone prepares the
 * panel once it exists. While the information is switched on, a change of file name clears the
 * lines, probes the file and shows the result; accepting a file writes the settings back. info_
 * holds the lines, and ShowLines copies them whole to the panel.
 */
#include "DlgOpenFile.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "DataWsig.h"
#include "LibPath.h"
#include "LibRCResources.h"
#include "LibToolsRegistry.h"
#include "SuiteFolders.h"

namespace chunkel {

namespace {

constexpr int kInfoList = 1005;
constexpr int kShowInformation = 1006;
constexpr int kInfoLabel = 1000;
constexpr int kSystemPlace = 1119;
constexpr const char* kFolderKey = "OpenMostRecentDirectory";
constexpr const char* kFilterKey = "OpenMostRecentIndexFilter";

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload returns false for an unreachable path instead of throwing.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// "c:" stands for the drive root; a remembered folder that went away opens there too.
std::string StartFolder(const std::string& remembered) {
  // Folds ASCII capitals only, independent of the locale, so "C:\" counts as the drive root as
  // "c:\" does.
  std::string lower;
  for (char c : remembered) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "c:" || lower == "c:/" || lower == "c:\\" || !IsFolder(remembered)) return torvi::sys::DriveRoot();
  return remembered;
}

}  // namespace

DlgOpenFile::DlgOpenFile(BOOL open, const char* /*defaultExtension*/, const char* fileName, DWORD /*flags*/,
                         const char* filter, CWnd* parent)
    : CFileDialog(open, filter, parent), registry_(LibToolsRegistry::GetInstance()) {
  RegisterEditorDialogs();
  fileName_ = fileName != nullptr ? fileName : "";
  initialFolder_ = StartFolder(registry_->GetProfileString(kFolderKey, "c:"));
  SetInitialFolder(initialFolder_.c_str());
  // The first filter is used when none was remembered.
  SetFilterIndex(registry_->GetProfileInt(kFilterKey, 1));
  SetPanelTemplate(IDD_OPEN_PANEL);
}

void DlgOpenFile::OnInitDone() {
  // Set before the panel test, so the proposed name appears even without a panel.
  if (!fileName_.empty()) SetFileNameText(fileName_.c_str());
  CDialog* panel = GetPanel();
  if (panel == nullptr) return;
  panel->ShowDlgItem(kSystemPlace, FALSE);
  panel->CheckDlgButton(kShowInformation, showInformation_ ? BST_CHECKED : BST_UNCHECKED);
  ShowLines();
}

void DlgOpenFile::ShowLines() {
  CDialog* panel = GetPanel();
  if (panel == nullptr) return;
  panel->SetDlgItemText(kInfoLabel, info_.Label().c_str());
  panel->ResetContent(kInfoList);
  for (const std::string& line : info_.Lines()) panel->AddString(kInfoList, line.c_str());
}

BOOL DlgOpenFile::OnPanelCommand(UINT id, UINT code) {
  if (id == kShowInformation && code == BN_CLICKED) {
    OnShowInformation();
    return TRUE;
  }
  return FALSE;
}

void DlgOpenFile::OnShowInformation() {
  // The old state decides the action: switching off empties the lines, switching on describes the
  // current file at once, without waiting for another selection.
  const int was = showInformation_;
  showInformation_ = was ? 0 : 1;
  if (CDialog* panel = GetPanel())
    panel->CheckDlgButton(kShowInformation, showInformation_ ? BST_CHECKED : BST_UNCHECKED);
  if (was) {
    Clear();
  } else {
    OnFileNameChange();
  }
}

void DlgOpenFile::OnFileNameChange() {
  if (!showInformation_) return;
  Clear();
  const std::string path = GetPathName();
  if (path.empty()) return;
  // Folders under the cursor are not files to describe.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  if (LibPath(path.c_str()).IsAccessible(4)) ShowInfo(path.c_str());
}

// Lines about a file of the folder just left would be stale.
void DlgOpenFile::OnFolderChange() { Clear(); }

BOOL DlgOpenFile::OnFileNameOK() {
  const std::string path = GetPathName();
  // Both settings are stored before the base class answers, so they are kept whatever it returns.
  registry_->WriteProfileString(kFolderKey, LibPath(path.c_str()).GetFolder().c_str());
  registry_->WriteProfileInt(kFilterKey, GetFilterIndex());
  return CFileDialog::OnFileNameOK();
}

void DlgOpenFile::Clear() {
  info_.Clear();
  ShowLines();
}

void DlgOpenFile::AddLine(unsigned labelId, const char* format, ...) {
  char buffer[InfoLines::kMaxValue + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A failed format becomes an empty value, which InfoLines drops.
  AddLine(EditorString(labelId).c_str(), n < 0 ? "" : buffer);
}

void DlgOpenFile::AddLine(const char* label, const char* value) {
  info_.AddLine(label, value);
  // The list is rebuilt whole, so a dropped value needs no check here.
  ShowLines();
}

void DlgOpenFile::ShowInfo(const char* path) {
  // Load 0: the probe recognises the format and reads the headers, never the samples, so any
  // file under the cursor is described at once and without a box.
  DataWsig signal(path, 0);
  // The description is appended; OnFileNameChange clears the earlier lines before coming here.
  DescribeSignal(signal, InfoMode::kPanel, info_);
  ShowLines();
}

}  // namespace chunkel
