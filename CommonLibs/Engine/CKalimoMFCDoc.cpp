#include "CKalimoMFCDoc.h"

#include <cctype>

#include "CKalimoMFCApp.h"
#include "KalimoEngine.h"
#include "Trace.h"
#include "UserMessage.h"

namespace {

CKalimoMFCDoc::FileDialogRunner gFileDialog;

// The framework's archive as the engine's data classes read and write it.
class ArchiveStream : public DataArchive {
 public:
  explicit ArchiveStream(CArchive& archive) : archive_(archive) {}
  bool IsStoring() const override { return archive_.IsStoring(); }
  std::size_t Read(void* buffer, std::size_t count) override { return archive_.Read(buffer, count); }
  bool Write(const void* data, std::size_t count) override { return archive_.Write(data, count); }

 private:
  CArchive& archive_;
};

void ShowEngineError(KalimoEngine* engine) {
  torvi::ShowUserMessage(engine->GetErrorText(), "", torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}

// The one box of a failed open: the engine only records its error, the document says it.
void ShowOpenError(KalimoEngine* engine) {
  torvi::ShowUserMessage(engine->GetErrorText(), engine->LoadResString(4522), torvi::MB_OK | torvi::MB_ICONHAND);
}

}  // namespace

void CKalimoMFCDoc::SetFileDialog(FileDialogRunner runner) { gFileDialog = std::move(runner); }

int CKalimoMFCDoc::RunFileDialog(bool openMode, LibPatientInfo* patient, LibFilePath* chosen, const char* filter) {
  if (!gFileDialog) {
    torvi::TraceText("CKalimoMFCDoc::RunFileDialog, no file dialog installed\n");
    return torvi::IDCANCEL;
  }
  return gFileDialog(openMode, patient, chosen, filter);
}

CKalimoMFCDoc::CKalimoMFCDoc() {
  CKalimoMFCApp::MakeEngine();
  if (KalimoEngine* engine = KalimoEngine::Get()) engine->SetDocument(this);
}

CKalimoMFCDoc::~CKalimoMFCDoc() { delete KalimoEngine::Get(); }

BOOL CKalimoMFCDoc::IsModified() {
  KalimoEngine* engine = KalimoEngine::Get();
  return engine ? engine->IsModified() : CDocument::IsModified();
}

void CKalimoMFCDoc::SetModifiedFlag(BOOL modified) {
  CDocument::SetModifiedFlag(modified);
  if (KalimoEngine* engine = KalimoEngine::Get()) engine->SetModified(modified);
}

BOOL CKalimoMFCDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (KalimoEngine* engine = KalimoEngine::Get()) engine->CloseDocument();
  return TRUE;
}

BOOL CKalimoMFCDoc::OnOpenDocument(const char* path) {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine) return FALSE;
  // Nothing of the previous document (patient, keys, signals) may reach the new one.
  engine->CloseDocument();
  if (!engine->OpenDocument(path, 1)) {
    ShowOpenError(engine);
    engine->CloseDocument();
    return FALSE;
  }
  const std::string documentFile = engine->DocumentFilePath(path);
  if (DataExperiment::IsExperimentFile(documentFile.c_str())) CDocument::OnOpenDocument(documentFile.c_str());
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CKalimoMFCDoc::OnSaveDocument(const char* path) {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine || !path) return FALSE;
  // A failed save is said, and the document stays modified: no recording is lost silently.
  if (!engine->SaveSignals(path, 0)) {
    ShowEngineError(engine);
    return FALSE;
  }
  return CDocument::OnSaveDocument(engine->DocumentFilePath(path).c_str());
}

void CKalimoMFCDoc::Serialize(CArchive& archive) {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine) return;
  ArchiveStream stream(archive);
  if (archive.IsStoring()) {
    engine->StoreDocument(stream);
  } else {
    engine->LoadDocument(stream);
  }
}

BOOL CKalimoMFCDoc::NeedsName(const std::string& path) {
  if (path.empty()) return TRUE;
  LibFilePath file(path.c_str());
  std::string name = file.GetName();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "record" ? TRUE : FALSE;
}

void CKalimoMFCDoc::OnFileSave() {
  if (NeedsName(GetPathName())) {
    OnFileSaveAs();
    return;
  }
  OnSaveDocument(GetPathName().c_str());
}

void CKalimoMFCDoc::OnFileSaveAs() {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!engine) return;
  LibPatientInfo patient;
  engine->GetPatient(&patient);
  LibFilePath chosen;
  if (RunFileDialog(false, &patient, &chosen, engine->GetDocFilter()) != torvi::IDOK) return;
  engine->SetPatient(&patient);
  if (OnSaveDocument(chosen.GetFullPath())) SetPathName(chosen.GetFullPath(), TRUE);
}

BOOL CKalimoMFCDoc::SaveModified() {
  KalimoEngine* engine = KalimoEngine::Get();
  if (!IsModified() || !engine) return TRUE;
  const std::string title = GetTitle().empty() ? "Untitled" : GetTitle();
  const std::string text = KalimoEngine::FillPattern(engine->LoadResString(4535), title.c_str());
  switch (torvi::ShowUserMessage(text, "", torvi::MB_YESNOCANCEL | torvi::MB_ICONEXCLAMATION)) {
    case torvi::IDYES:
      break;
    case torvi::IDNO:
      return TRUE;
    default:
      return FALSE;
  }
  LibPatientInfo patient;
  engine->GetPatient(&patient);
  std::string path = GetPathName();
  if (NeedsName(path)) {
    LibFilePath chosen;
    const int answer = RunFileDialog(false, &patient, &chosen, engine->GetDocFilter());
    if (answer == torvi::IDCANCEL) return FALSE;
    if (answer != torvi::IDOK) return TRUE;
    path = chosen.GetFullPath();
  }
  engine->SetPatient(&patient);
  // A save that fails cancels what asked for it (closing, a new document, a recording).
  return OnSaveDocument(path.c_str());
}
