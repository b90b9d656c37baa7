// A document of the single-document framework: its path and title, the modified flag, the
// prompt before its changes are dropped, and reading and writing its file through an archive.
#pragma once

#include <string>
#include <vector>

#include "CArchive.h"
#include "Object.h"
#include "WindowMessage.h"

class CView;

class CDocument : public CObject {
  DECLARE_RUNTIME_CLASS(CDocument, CObject)

 public:
  CDocument() = default;
  ~CDocument() override = default;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  const std::string& GetPathName() const { return pathName_; }
  // The title becomes the file's name; addToRecent puts the path in the recent files.
  virtual void SetPathName(const std::string& path, BOOL addToRecent = TRUE);
  void ClearPathName() { pathName_.clear(); }
  const std::string& GetTitle() const { return title_; }
  // The frame showing the document follows its new title.
  void SetTitle(const std::string& title);

  virtual BOOL IsModified() { return modified_; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified ? TRUE : FALSE; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return views_; }
  // Every view but the sender gets OnUpdate(sender, hint, object).
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* object = nullptr);

  // Empties the document: contents deleted, not modified.
  virtual BOOL OnNewDocument();
  // Reads the file through Serialize; FALSE with a message when it cannot be read.
  virtual BOOL OnOpenDocument(const char* path);
  // Writes the file through Serialize, replacing it only when complete; FALSE with a message
  // when it could not be written (the document then stays modified).
  virtual BOOL OnSaveDocument(const char* path);
  // Asks whether to save a modified document: TRUE to go on, FALSE to cancel.
  virtual BOOL SaveModified();
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive& archive);

 private:
  std::string pathName_;
  std::string title_;
  BOOL modified_ = FALSE;
  std::vector<CView*> views_;
};
