// The browser's right pane: the documents of the selected session or patient as a report, with
// their file name, creation date, program and the patient's comment. A double click opens a
// document in its program; Print has the program print it; Delete removes it with its signal
// files.
#pragma once

#include <string>

#include "CImageList.h"
#include "CListView.h"

namespace roamix {

class CSession;
struct SessionFile;

class CRoamixView : public CListView {
  DECLARE_RUNTIME_CLASS(CRoamixView, CListView)

 public:
  static constexpr UINT kCmdDelete = 32776;
  static constexpr UINT kCmdPrint = 57607;
  enum Column { kFileName = 0, kDate = 1, kInvestigation = 2, kComment = 3 };

  CRoamixView();
  ~CRoamixView() override;

  // The small images (one per program row) and the four columns, once.
  void OnInitialUpdate() override;
  // The list draws itself.
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  // Every document of the key (all of the session for an empty key), sorted by name for a
  // session and by date for a patient. Without a session the list stays empty.
  void FillList(CSession* session, const std::string& patientKey);
  int GetSortColumn() const { return sortColumn_; }
  const SessionFile* GetFile(int item) const;

  std::string OnGetItemText(int item, int column, LPARAM data) override;
  void OnColumnClick(int column) override;
  void OnDblClk() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The actions on a document (the program's start answers 0 or the system's error number).
  int OpenFile(const SessionFile& file);
  int PrintFile(const SessionFile& file);
  // Asks first; TRUE when the user agreed.
  BOOL DeleteFile(const SessionFile& file);

  // The texts of the columns.
  static std::string FileNameOf(const SessionFile& file);
  static std::string DateOf(const SessionFile& file);
  static std::string CommentOf(const SessionFile& file);
  // Order of two documents by column (< 0: a first); any other column keeps the order.
  static int CompareFiles(LPARAM a, LPARAM b, LPARAM column);
  // The program's command lines: its name, then the document's path (after the print switch),
  // quoted so that any path arrives whole.
  static std::string OpenCommandLine(const std::string& program, const std::string& path);
  static std::string PrintCommandLine(const std::string& program, const std::string& path);
  // Deletes the document and every file of its folder with its name and another extension,
  // except documents of the other programs; the number of files deleted. *failure (when given)
  // receives why the first file that stayed could not be deleted, empty when none stayed.
  static int DeleteDocumentFiles(const std::string& path, int programRow, std::string* failure = nullptr);

 private:
  int StartWith(const SessionFile& file, bool print);

  CImageList images_;
  int sortColumn_ = kFileName;
};

}  // namespace roamix
