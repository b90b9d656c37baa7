// The suite's Open and Save As dialog: the file dialog starting in the current session's data
// folder of the program, with the patient panel below the file list (template 201 to preview the
// selected file's patient, 202 to edit the document's patient and propose a file name).
#pragma once

#include "CFileDialog.h"
#include "KalimoFilePanel.h"

class CKalimoFileDialog : public CFileDialog {
  DECLARE_RUNTIME_CLASS(CKalimoFileDialog, CFileDialog)

 public:
  CKalimoFileDialog(BOOL open, LibFilePath* result, LibPatientInfo* patient, const char* filter,
                    CWnd* parent = nullptr);

  void OnInitDone() override;
  void OnFileNameChange() override;
  void OnFolderChange() override;
  void OnAccepted() override;
  BOOL OnPanelCommand(UINT id, UINT code) override;

  void OnGenerateFileName();
  void OnCurrentPatient();
  void OnClearPatient();
  const KalimoFilePanel& Panel() const { return panel_; }

 private:
  void ShowFields();

  KalimoFilePanel panel_;
  bool filling_ = false;
};
