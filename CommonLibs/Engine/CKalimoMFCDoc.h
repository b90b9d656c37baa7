// The document of every analysis program: creates and owns the process's engine, and turns the
// framework's new, open and save steps into the engine's document operations. Its modified
// flag is the engine's.
#pragma once

#include <functional>

#include "CDocument.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"

class KalimoEngine;

class CKalimoMFCDoc : public CDocument {
  DECLARE_RUNTIME_CLASS(CKalimoMFCDoc, CDocument)

 public:
  // The file dialog with its patient panel: open or save mode, the patient shown and edited,
  // the chosen path out, the engine's filter; IDOK, IDCANCEL or another answer.
  using FileDialogRunner =
      std::function<int(bool openMode, LibPatientInfo* patient, LibFilePath* chosen, const char* filter)>;
  static void SetFileDialog(FileDialogRunner runner);
  static int RunFileDialog(bool openMode, LibPatientInfo* patient, LibFilePath* chosen, const char* filter);

  CKalimoMFCDoc();
  ~CKalimoMFCDoc() override;

  BOOL IsModified() override;
  void SetModifiedFlag(BOOL modified = TRUE) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(const char* path) override;
  BOOL OnSaveDocument(const char* path) override;
  BOOL SaveModified() override;
  void Serialize(CArchive& archive) override;

  // Commands 57603 and 57604.
  void OnFileSave();
  void OnFileSaveAs();
  // Whether Save must ask for a name: no path yet, or a recording not yet named ("Record").
  static BOOL NeedsName(const std::string& path);
};
