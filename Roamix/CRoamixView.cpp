/*
 * Shows the indexed documents as rows and opens, prints or deletes them. FillList stores the
 * address of a SessionFile in each row, and the texts, the sorting and the commands all work from
 * that pointer, so the session must outlive the rows. Opening and printing share StartWith, which
 * launches the program of the document's table row. Deleting works on the disk first and then goes
 * through the document, which drops the record from the index and refills the list.
 */
#include "CRoamixView.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "BrowserProgram.h"
#include "CRoamixDoc.h"
#include "CSession.h"
#include "CommandLine.h"
#include "Cp1252.h"
#include "FileIo.h"
#include "FileLookup.h"
#include "LibPatientInfo.h"
#include "Process.h"
#include "ResourceStrings.h"
#include "RoamixText.h"
#include "UserMessage.h"

namespace roamix {

namespace {

struct ColumnInfo {
  UINT title;
  const char* fallback;
  int format;
  int width;
};

// The position here is the column number that OnGetItemText and CompareFiles switch on, so the
// order must match enum Column.
constexpr ColumnInfo kColumns[] = {
    {16000, "File Name", LVCFMT_LEFT, 120},
    {16001, "Recording Date", LVCFMT_CENTER, 100},
    {16002, "Investigation", LVCFMT_LEFT, 120},
    {16003, "Comment", LVCFMT_LEFT, 160},
};

// The record belongs to the CSession; the row only borrows it, and the pointer is valid until the
// index drops that document.
const SessionFile* FileOf(LPARAM data) { return reinterpret_cast<const SessionFile*>(data); }

std::string Text(UINT id, const char* fallback) {
  const std::string text = LoadText(id);
  return text.empty() ? fallback : text;
}

}  // namespace

CRoamixView::CRoamixView() { SetViewStyle(LVS_REPORT); }

CRoamixView::~CRoamixView() = default;

void CRoamixView::OnInitialUpdate() {
  // The image list doubles as the mark that the columns exist, so a repeated call adds neither
  // images nor columns again.
  if (!images_.IsCreated()) {
    images_.Create(BrowserProgram::kSmallIcon, BrowserProgram::kSmallIcon, RGB(255, 255, 255));
    for (int row = 0; row < CSession::GetProgramCount(); ++row) {
      const torvi::ui::IconPicture icon = CSession::GetSmallIcon(row);
      // One image per row, so a document's row is its image.
      images_.Add(icon.IsNull() ? torvi::ui::IconPicture::Blank(BrowserProgram::kSmallIcon) : icon);
    }
    SetImageList(&images_, LVSIL_SMALL);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
      InsertColumn(c, Text(kColumns[c].title, kColumns[c].fallback).c_str(), kColumns[c].format, kColumns[c].width);
  }
  CListView::OnInitialUpdate();
}

void CRoamixView::OnUpdate(CView*, LPARAM, CObject*) {}

// The old rows go first, even without a session, so that none is left pointing at records of the
// previous selection.
void CRoamixView::FillList(CSession* session, const std::string& patientKey) {
  DeleteAllItems();
  if (session == nullptr) return;
  for (const SessionFile* file = session->GetFirstFile(patientKey.c_str()); file != nullptr;
       file = session->GetNextFile(patientKey.c_str())) {
    // Each row goes in at the top, which leaves the order to the sort below. The text is not
    // stored but asked for through OnGetItemText, and the program row serves as the image index.
    if (InsertItem(0, LPSTR_TEXTCALLBACK, file->program, reinterpret_cast<LPARAM>(file)) < 0) break;
  }
  sortColumn_ = patientKey.empty() ? kFileName : kDate;
  SortItems(&CRoamixView::CompareFiles, sortColumn_);
}

const SessionFile* CRoamixView::GetFile(int item) const { return FileOf(GetItemData(item)); }

std::string CRoamixView::FileNameOf(const SessionFile& file) {
  const std::size_t slash = file.path.find_last_of('/');
  return slash == std::string::npos ? file.path : file.path.substr(slash + 1);
}

// Day, month and year in local time: tm_mday 5, tm_mon 2 and tm_year 103 give "05/03/2003". A time
// that cannot be converted gives an empty text.
std::string CRoamixView::DateOf(const SessionFile& file) {
  const std::time_t when = static_cast<std::time_t>(file.status.created);
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

// The index keeps the patient as text, so the record is parsed again for each call.
std::string CRoamixView::CommentOf(const SessionFile& file) {
  LibPatientInfo patient;
  patient.FromString(file.patientText.c_str());
  return patient.GetComment();
}

std::string CRoamixView::OnGetItemText(int, int column, LPARAM data) {
  const SessionFile* file = FileOf(data);
  if (file == nullptr) return {};
  switch (column) {
    case kFileName:
      return FileNameOf(*file);
    case kDate:
      return DateOf(*file);
    case kInvestigation:
      return CSession::GetDisplayName(file->program);
    case kComment:
      return CommentOf(*file);
    default:
      return {};
  }
}

// Dates are compared by their time value, since the displayed text starts with the day and would
// sort "02/12" before "05/03". Investigations follow the program table's row numbers, not their
// displayed names.
int CRoamixView::CompareFiles(LPARAM a, LPARAM b, LPARAM column) {
  const SessionFile* first = FileOf(a);
  const SessionFile* second = FileOf(b);
  if (first == nullptr || second == nullptr) return 0;
  switch (column) {
    case kFileName:
      return torvi::Cp1252CompareNoCase(FileNameOf(*first), FileNameOf(*second));
    case kDate:
      return first->status.created < second->status.created ? -1 : first->status.created > second->status.created ? 1 : 0;
    case kInvestigation:
      return first->program - second->program;
    default:
      return 0;
  }
}

void CRoamixView::OnColumnClick(int column) { SortItems(&CRoamixView::CompareFiles, column); }

void CRoamixView::OnDblClk() {
  // A double click beside the rows hits no item and opens nothing.
  const int item = HitTest(GetLastDblClkPoint());
  if (item < 0) return;
  if (const SessionFile* file = GetFile(item)) OpenFile(*file);
}

BOOL CRoamixView::OnCommand(WPARAM wParam, LPARAM) {
  // The command is in the low word: 0x18008 gives 0x8008, which is 32776, kCmdDelete.
  const UINT id = static_cast<UINT>(wParam & 0xFFFF);
  if (id != kCmdDelete && id != kCmdPrint) return FALSE;
  const int item = GetSelectedItem();
  const SessionFile* file = item >= 0 ? GetFile(item) : nullptr;
  // Without a selected document the command is still answered as handled.
  if (file == nullptr) return TRUE;
  if (id == kCmdPrint) {
    PrintFile(*file);
  } else {
    DeleteFile(*file);
  }
  return TRUE;
}

std::string CRoamixView::OpenCommandLine(const std::string& program, const std::string& path) {
  return program + " " + torvi::sys::QuoteArgument(path);
}

std::string CRoamixView::PrintCommandLine(const std::string& program, const std::string& path) {
  return program + " /p " + torvi::sys::QuoteArgument(path);
}

// Starts the document's program and tells the user of a failure here, so callers need not report
// it again. A missing row or an empty executable counts as ENOENT without a start being tried. The
// message names the program by its display name, or by its executable when that is empty.
int CRoamixView::StartWith(const SessionFile& file, bool print) {
  // The registered executable of the document's program row, as the index read it; taken from
  // the applications folder only.
  const BrowserProgram* row = BrowserProgram::GetRow(file.program);
  const std::string program = row != nullptr ? row->executable : std::string();
  const int error = program.empty() ? ENOENT
                                    : torvi::sys::StartProgram(program, print ? PrintCommandLine(program, file.path)
                                                                              : OpenCommandLine(program, file.path));
  if (error != 0) {
    const std::string name = row != nullptr && !row->displayName.empty() ? row->displayName : program;
    const std::string why = program.empty() ? std::string("no program is registered for it")
                                            : name + " cannot be started: " + torvi::sys::StartFailureReason(program, error);
    torvi::ui::ReportFailure(FileNameOf(file) + (print ? " cannot be printed: " : " cannot be opened: ") + why + ".");
  }
  return error;
}

int CRoamixView::OpenFile(const SessionFile& file) { return StartWith(file, false); }

int CRoamixView::PrintFile(const SessionFile& file) { return StartWith(file, true); }

// FALSE means only that the user declined; after consent the answer is TRUE even if some files
// stayed. The reference must not be used after the document's RemoveFile, which frees the record
// behind it.
BOOL CRoamixView::DeleteFile(const SessionFile& file) {
  const std::string text = Text(16004, "Do you really want to delete this file ?");
  const std::string caption = Text(4523, "Warning  !");
  if (torvi::ShowUserMessage(text, caption, torvi::MB_OKCANCEL) != torvi::IDOK) return FALSE;
  // The record goes with the list's refill: keep what is needed first.
  const std::string path = file.path;
  std::string failure;
  DeleteDocumentFiles(path, file.program, &failure);
  if (!failure.empty()) torvi::ui::ReportFailure("Not every file of " + FileNameOf(file) + " could be deleted: " + failure + ".");
  auto* document = dynamic_cast<CRoamixDoc*>(GetDocument());
  // A document that could not be deleted stays listed.
  if (document != nullptr && !torvi::io::Exists(path)) document->RemoveFile(path);
  return TRUE;
}

// Splits the path into folder and stem, then tests each file of the folder against the stem.
// "/data/run.a.ext" gives "/data" and "run.a", as only the last extension is cut. A path without a
// slash means the current folder, and "/run.ext" keeps "/" as its folder.
int CRoamixView::DeleteDocumentFiles(const std::string& path, int programRow, std::string* failure) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = fileName.find_last_of('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::vector<torvi::sys::FolderEntry> entries;
  // A name such as ".ext" has an empty stem, which would match other files that begin with a dot,
  // so nothing is deleted.
  if (stem.empty() || !torvi::sys::ListFolder(folder, "*", entries)) return 0;
  int deleted = 0;
  for (const auto& entry : entries) {
    if (entry.isDirectory || entry.name.size() < stem.size()) continue;
    // The same name, whatever its case, and one extension (or none).
    if (torvi::Cp1252CompareNoCase(entry.name.substr(0, stem.size()), stem) != 0) continue;
    const std::string rest = entry.name.substr(stem.size());
    // For the stem "run", "run" and "RUN.dat" pass, while "run2.dat" leaves "2.dat" and "run.a.b"
    // leaves ".a.b", and both are skipped.
    if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string::npos)) continue;
    // Programs can share a folder: a same-named document of another program is not ours.
    if (!rest.empty()) {
      const std::string extension = rest.substr(1);
      const BrowserProgram* own = BrowserProgram::GetRow(programRow);
      // The document's own extension is in the program table too, so it has to be recognised
      // before the table is asked. Extensions of no program pass and are deleted. Without a valid
      // row, files of every registered extension stay.
      const bool ownKind = own != nullptr && torvi::Cp1252CompareNoCase(own->documentExtension, extension) == 0;
      if (!ownKind && BrowserProgram::FindExtension(extension) >= 0) continue;
    }
    // One failure does not stop the loop. Only the first reason is kept, and only if the caller's
    // string was empty; errno is read before another call can change it.
    if (torvi::io::Remove(folder + "/" + entry.name)) {
      ++deleted;
    } else if (failure != nullptr && failure->empty()) {
      *failure = entry.name + " (" + std::strerror(errno) + ")";
    }
  }
  return deleted;
}

}  // namespace roamix
