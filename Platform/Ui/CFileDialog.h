// The Open and Save As dialog with an optional panel from a dialog template below the file list:
// filter "Name (*.ext)|*.ext||" with its 1-based index, initial folder, hidden read-only box,
// overwrite prompt, no default extension. Filters match whatever the case of the names. The
// notices mirror the system dialog's; OnAccepted runs only once the dialog has really accepted,
// the overwrite confirmation included.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CDialog.h"
#include "Object.h"
#include "WinTypes.h"

class CWnd;

constexpr int IDC_FILE_NAME_BOX = 1152;

class CFileDialog : public CObject {
  DECLARE_RUNTIME_CLASS(CFileDialog, CObject)

 public:
  CFileDialog(BOOL open, const char* filter, CWnd* parent = nullptr);
  ~CFileDialog() override;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  void SetInitialFolder(const char* folder);
  void SetFilterIndex(int index);  // 1-based; 0 keeps the first filter
  void SetPanelTemplate(UINT templateId);

  // IDOK when a file was accepted, IDCANCEL otherwise.
  int DoModal();
  BOOL IsOpenMode() const;
  // The chosen full path (during the dialog: the path under selection), and the filter index.
  std::string GetPathName() const;
  int GetFilterIndex() const;
  // The panel built from the template; null without one or outside DoModal.
  CDialog* GetPanel() const;
  // The dialog's own file-name box.
  void SetFileNameText(const char* text);
  std::string GetFileNameText() const;
  // What the user does, for programs that drive the dialog and for tests.
  void ShowFolder(const char* folder);
  void SelectFile(const char* path);
  void PressOk();
  void PressCancel();

  using ModalHook = std::function<void(CFileDialog&)>;
  static ModalHook SetModalHook(ModalHook hook);

  virtual void OnInitDone() {}
  virtual void OnFileNameChange() {}
  virtual void OnFolderChange() {}
  // TRUE refuses the name and keeps the dialog open.
  virtual BOOL OnFileNameOK() { return FALSE; }
  virtual void OnAccepted() {}
  // A notice of the panel's controls.
  virtual BOOL OnPanelCommand(UINT, UINT) { return FALSE; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

namespace torvi::ui {
// "Name (*.a;*.b)|*.a;*.b|...||" as (description, patterns) pairs.
struct FileFilter {
  std::string description;
  std::string patterns;
};
std::vector<FileFilter> ParseFileFilter(const char* filter);
}  // namespace torvi::ui
