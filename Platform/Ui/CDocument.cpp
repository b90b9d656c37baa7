/*
 * Carries a document through new, open, save and the prompt for unsaved changes, leaving the data
 * itself to the virtual DeleteContents and Serialize. The modified flag links these steps: a
 * completed new, open or save clears it, and SaveModified asks the user only while it is set.
 * Title changes go on to the frame through the document template, and data changes to the attached
 * views, which are held as plain pointers and not deleted here.
 */
#include "CDocument.h"

#include <algorithm>

#include "CSingleDocTemplate.h"
#include "CView.h"
#include "CWinApp.h"
#include "UserMessage.h"

namespace {

std::string FileTitle(const std::string& path) {
  // Either separator counts, so "data\a.kta" and "data/a.kta" both give "a.kta".
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Caption() {
  CWinApp* app = CWinApp::GetApp();
  return app ? app->m_pszAppName : std::string();
}

}  // namespace

void CDocument::SetPathName(const std::string& path, BOOL addToRecent) {
  pathName_ = path;
  // The frame names the file it now belongs to: after a Save As, the new one.
  SetTitle(FileTitle(path));
  if (addToRecent && CWinApp::GetApp()) CWinApp::GetApp()->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::string& title) {
  title_ = title;
  CWinApp* app = CWinApp::GetApp();
  // Only the document that the template currently holds may retitle the frame.
  if (app && app->GetDocTemplate() && app->GetDocTemplate()->GetDocument() == this) app->GetDocTemplate()->TitleFrame();
}

void CDocument::AddView(CView* view) {
  // A view added twice is listed once, so UpdateAllViews notifies it once.
  if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
  if (view) view->SetDocument(this);
}

void CDocument::RemoveView(CView* view) { std::erase(views_, view); }

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* object) {
  for (CView* view : views_) {
    if (view != sender) view->OnUpdate(sender, hint, object);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  // Cleared directly rather than through SetPathName, which would also change the title and the
  // recent files.
  pathName_.clear();
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path) {
  CArchive archive(path ? path : "", CArchive::load);
  // Checked before DeleteContents, so a file that cannot be opened leaves the current contents in
  // place.
  if (!archive.IsOpen()) {
    torvi::ShowUserMessage("Cannot open the document " + std::string(path ? path : ""), Caption(),
                           torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  Serialize(archive);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path) {
  CArchive archive(path ? path : "", CArchive::store);
  Serialize(archive);
  if (!archive.Close()) {
    torvi::ShowUserMessage("Cannot save the document " + std::string(path ? path : ""), Caption(),
                           torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  const std::string name = title_.empty() ? "Untitled" : title_;
  switch (torvi::ShowUserMessage("Save changes to " + name + "?", Caption(),
                                 torvi::MB_YESNOCANCEL | torvi::MB_ICONEXCLAMATION)) {
    case torvi::IDCANCEL:
      return FALSE;
    case torvi::IDYES:
      return pathName_.empty() ? FALSE : OnSaveDocument(pathName_.c_str());
    // Going on without saving leaves the modified flag set.
    default:
      return TRUE;
  }
}

void CDocument::Serialize(CArchive&) {}
