// The single-document template: makes the one document, frame and view of a program from their
// factories, and opens a new or existing document into them. Its string (resource) holds seven
// fields separated by line ends: window title, document name, new-file name, file-dialog
// filter name, extension, registered file type and its display name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "WinTypes.h"

class CDocument;
class CFrameWnd;
class CView;

class CSingleDocTemplate {
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  using DocumentFactory = std::function<CDocument*()>;
  using FrameFactory = std::function<CFrameWnd*()>;
  using ViewFactory = std::function<CView*()>;

  CSingleDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
  ~CSingleDocTemplate();
  CSingleDocTemplate(const CSingleDocTemplate&) = delete;
  CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

  BOOL GetDocString(std::string& out, DocStringIndex index) const;
  // Null path: a new document. The previous document's changes are offered for saving first
  // (Cancel: null). A document that cannot be opened leaves an empty new document and null.
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);

  CDocument* GetDocument() const { return document_.get(); }
  CFrameWnd* GetFrame() const { return frame_.get(); }
  CView* GetView() const { return view_.get(); }
  // The frame's title: the document's title (or the new-file name), a dash and the window title.
  void TitleFrame();

 private:
  BOOL CreateWindows();

  UINT resourceId_;
  DocumentFactory makeDocument_;
  FrameFactory makeFrame_;
  ViewFactory makeView_;
  // Destroyed in reverse: the view before the frame, both before the document.
  std::unique_ptr<CDocument> document_;
  std::unique_ptr<CFrameWnd> frame_;
  std::unique_ptr<CView> view_;
};
