/*
 * Builds the document, frame and view once, on the first open, and loads every later document into
 * the same three. The factories return raw pointers that the unique_ptr members own, while the
 * view and the application keep plain pointers to the frame, so the destructor undoes the links
 * before deleting anything. An open that gets past the save question ends by renaming the frame
 * and refreshing the view, even when loading failed.
 */
#include "CSingleDocTemplate.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "CWinApp.h"
#include "ResourceStrings.h"

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame,
                                       ViewFactory view)
    : resourceId_(resourceId),
      makeDocument_(std::move(document)),
      makeFrame_(std::move(frame)),
      makeView_(std::move(view)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd == frame_.get()) app->m_pMainWnd = nullptr;
  if (document_ && view_) document_->RemoveView(view_.get());
  if (frame_) frame_->SetActiveView(nullptr);
  view_.reset();
  frame_.reset();
  document_.reset();
}

BOOL CSingleDocTemplate::GetDocString(std::string& out, DocStringIndex index) const {
  // Cleared first, so a failed call leaves an empty string; CreateWindows and TitleFrame ignore
  // the result and count on that.
  out.clear();
  std::string text;
  if (!torvi::ui::LoadResourceString(resourceId_, text)) return FALSE;
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return FALSE;
    ++start;
  }
  // For "App\nPlan" and index 1, start is 4 and the field is "Plan". The last field has no line
  // end after it: npos - 4 is still longer than the rest, so substr runs to the end.
  out = text.substr(start, text.find('\n', start) - start);
  return TRUE;
}

BOOL CSingleDocTemplate::CreateWindows() {
  document_.reset(makeDocument_());
  frame_.reset(makeFrame_());
  std::string title;
  GetDocString(title, windowTitle);
  if (!document_ || !frame_ || !frame_->LoadFrame(title.c_str())) return FALSE;
  view_.reset(makeView_());
  if (!view_) return FALSE;
  CRect client;
  view_->Create(nullptr, 640, 480);
  view_->SetParentFrame(frame_.get());
  if (!frame_->OnCreateClient(view_.get())) return FALSE;
  document_->AddView(view_.get());
  // Set last: a step that fails returns before the application is given this frame.
  if (CWinApp* app = CWinApp::GetApp()) app->m_pMainWnd = frame_.get();
  return TRUE;
}

void CSingleDocTemplate::TitleFrame() {
  if (!frame_ || !document_) return;
  std::string title, untitled;
  GetDocString(title, windowTitle);
  GetDocString(untitled, fileNewName);
  const std::string docTitle = document_->GetTitle().empty() ? untitled : document_->GetTitle();
  frame_->SetWindowText((docTitle.empty() ? title : docTitle + " - " + title).c_str());
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  bool first = false;
  if (!document_) {
    if (!CreateWindows()) return nullptr;
    first = true;
  } else if (!document_->SaveModified()) {
    return nullptr;
  }
  CDocument* result = document_.get();
  if (!path) {
    // Untitled first: a document may name itself as it empties.
    document_->SetTitle("");
    if (!document_->OnNewDocument()) result = nullptr;
  } else if (!document_->OnOpenDocument(path)) {
    // Never a half-loaded document under the old name: an empty new one instead.
    document_->OnNewDocument();
    document_->SetTitle("");
    result = nullptr;
  } else {
    document_->SetPathName(path, TRUE);
  }
  TitleFrame();
  view_->OnInitialUpdate();
  // Only newly made windows are shown here; later opens leave the frame's state as the user set
  // it.
  if (first && makeVisible) {
    CWinApp* app = CWinApp::GetApp();
    frame_->ShowWindow(app ? app->m_nCmdShow : SW_SHOWNORMAL);
  }
  return result;
}
