// The editor's Open dialog: the file dialog with a panel below it that describes the file under
// the cursor (format, rate, size and INFO texts) without reading its samples, and that remembers
// the folder of the last file accepted and the last filter used.
#pragma once

#include <string>

#include "CFileDialog.h"
#include "DlgInfo.h"

namespace chunkel {

class LibToolsRegistry;

class DlgOpenFile : public CFileDialog {
  DECLARE_RUNTIME_CLASS(DlgOpenFile, CFileDialog)

 public:
  DlgOpenFile(BOOL open, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
              CWnd* parent = nullptr);

  void OnInitDone() override;
  void OnFileNameChange() override;
  void OnFolderChange() override;
  BOOL OnFileNameOK() override;
  BOOL OnPanelCommand(UINT id, UINT code) override;

  // A click on "Show informations".
  void OnShowInformation();
  void Clear();
  void AddLine(unsigned labelId, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AddLine(const char* label, const char* value);
  // Describes the file at the path, probed with its headers only.
  void ShowInfo(const char* path);

  const InfoLines& Info() const { return info_; }
  BOOL IsShowingInformation() const { return showInformation_; }
  const std::string& InitialFolder() const { return initialFolder_; }

 private:
  void ShowLines();

  int showInformation_ = 1;
  InfoLines info_;
  LibToolsRegistry* registry_;
  std::string initialFolder_;
  std::string fileName_;
};

}  // namespace chunkel
