/*
 * Builds the converter's form, keeps the choices made in it and turns them into calls on the
 * document. A new source choice is applied to the document at once and its files are counted
 * again; Convert reads the form, hands the choices over and shows the resulting text and count.
 * The extensions, the suffix and the status live in members that UpdateData exchanges together:
 * TRUE reads the controls, FALSE writes them. A member changed in code must therefore be written
 * out before the next read, or the control's old text replaces it.
 */
#include "CChunkelView.h"

#include <filesystem>
#include <system_error>

#include "CCmdUI.h"
#include "CChunkelDoc.h"
#include "CFrameWnd.h"
#include "CMainFrame.h"
#include "ChunkelCommands.h"
#include "ChunkelForm.h"
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "DlgDirBrowse.h"
#include "DlgSplash.h"
#include "LibPath.h"
#include "LibRCResources.h"
#include "MMaudio.h"
#include "UserMessage.h"

namespace chunkel {

namespace {

using K = DialogControlKind;

// WS_GROUP on buttons 1000 and 1010 starts a radio group in each column, so choosing a target
// leaves the source choice alone. A click is looked up by the button's number in FindSourceChoice
// and FindTargetChoice, so the numbers here must agree with their rows.
DialogTemplate FormTemplate() {
  DialogTemplate t;
  t.cx = 494;
  t.cy = 255;
  t.controls = {
      {IDC_STATIC, K::GroupBox, 93, 18, 192, 196, "Source", 0},
      {1000, K::RadioButton, 101, 28, 57, 10, "Wave (PCM)", WS_GROUP},
      {1001, K::RadioButton, 101, 42, 69, 10, "RIFF UVO (Wsig)", 0},
      {1008, K::RadioButton, 103, 73, 67, 10, "Vortem", 0},
      {1007, K::RadioButton, 103, 87, 68, 10, "Kalimo Bandolo", 0},
      {1002, K::RadioButton, 103, 105, 74, 10, "Raw 8bits (signed)", 0},
      {1003, K::RadioButton, 103, 119, 111, 10, "Raw 16bits Intel (Little Endian)", 0},
      {1004, K::RadioButton, 103, 133, 123, 10, "Raw 16 bits Motorola (Big Endian)", 0},
      {1005, K::RadioButton, 103, 157, 86, 10, "Text signed integer 16", 0},
      {1006, K::RadioButton, 103, 170, 68, 10, "Text signed float", 0},
      {IDC_STATIC, K::GroupBox, 295, 18, 192, 196, "Target", 0},
      {1010, K::RadioButton, 307, 28, 57, 10, "Wave (PCM)", WS_GROUP},
      {1011, K::RadioButton, 307, 42, 69, 10, "RIFF UVO (Wsig)", 0},
      {1017, K::RadioButton, 307, 106, 74, 10, "Raw 8bits (signed)", 0},
      {1012, K::RadioButton, 307, 119, 113, 10, "Raw 16 bits Intel (Little Endian)", 0},
      {1013, K::RadioButton, 307, 133, 123, 10, "Raw 16 bits Motorola (Big Endian)", 0},
      {1009, K::RadioButton, 307, 157, 86, 10, "Text signed integer 16", 0},
      {1014, K::RadioButton, 307, 170, 68, 10, "Text signed float", 0},
      {IDC_STATIC, K::Static, 211, 198, 34, 8, "Extension:", 0},
      {IDC_SOURCE_EXT, K::Edit, 247, 195, 29, 14, "", ES_AUTOHSCROLL | WS_GROUP},
      {IDC_STATIC, K::Static, 408, 198, 34, 8, "Extension:", 0},
      {IDC_TARGET_EXT, K::Edit, 449, 195, 29, 14, "", ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 313, 198, 22, 8, "Suffix :", 0},
      {IDC_SUFFIX, K::Edit, 344, 195, 29, 14, "", ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 41, 30, 16, 8, "RIFF", 0},
      {IDC_STATIC, K::Static, 13, 38, 71, 16, "Resource Interchange File Fomrat", SS_CENTER},
      {IDC_STATIC, K::Picture, 7, 26, 83, 33, "", 0},
      {IDC_STATIC, K::Picture, 7, 75, 83, 69, "", 0},
      {IDC_STATIC, K::Static, 38, 105, 20, 8, "Binary", 0},
      {IDC_STATIC, K::Picture, 7, 151, 83, 33, "", 0},
      {IDC_STATIC, K::Static, 40, 163, 15, 8, "Text", 0},
      {IDC_BATCH_BAR, K::Progress, 94, 234, 393, 14, "", 0},
      {IDC_STATUS, K::Static, 7, 222, 480, 8, "...", 0},
      {IDC_PLAY_BAR, K::Progress, 93, 7, 394, 8, "", PBS_SMOOTH},
  };
  return t;
}

// The target buttons "RIFF UVO (Wsig)" and "Raw 8bits (signed)": they stay visible in the form but
// cannot be chosen.
constexpr int kDisabledTargets[] = {1011, 1017};

bool Exists(const std::string& path) {
  // With an error code the query answers false on failure instead of throwing.
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// "%d Files to process", or the failure of the search that counted them.
std::string CountText(const CChunkelDoc& doc, int count) {
  // A count of 0 can mean that nothing matched or that the folder could not be listed; the
  // document's flag tells the two apart.
  return count == 0 && doc.SearchFailed() ? std::string("Cannot search files") : FilesToProcessText(count);
}

}  // namespace

void RegisterChunkelForm() { torvi::ui::RegisterDialogTemplate(IDD_CHUNKEL_FORM, FormTemplate()); }

CChunkelView::CChunkelView() : CFormView(IDD_CHUNKEL_FORM) {
  RegisterEditorDialogs();
  // The base class has only received the identifier so far; the template must be registered before
  // the form is built.
  RegisterChunkelForm();
}

CChunkelView::~CChunkelView() {
  // The splash was created without a parent, so the view itself takes it down if it still has a
  // window.
  if (splash_ && splash_->HasWindow()) splash_->DestroyWindow();
}

CChunkelDoc* CChunkelView::GetDocument() const { return dynamic_cast<CChunkelDoc*>(CView::GetDocument()); }

void CChunkelView::OnInitialUpdate() {
  // Noted before the base call, which can build the form: the buttons are disabled just once, by
  // the call that built it.
  const bool built = HasForm();
  CFormView::OnInitialUpdate();
  if (!built && HasForm()) {
    for (int id : kDisabledTargets) Form().EnableDlgItem(id, FALSE);
  }
  CFrameWnd* frame = GetParentFrame();
  // The document copies this handle into each batch job as the window to report to, so it has to
  // be set before a batch starts.
  if (CChunkelDoc* doc = GetDocument(); doc != nullptr && frame != nullptr) doc->SetMainWindow(frame->GetSafeHwnd());
  // Later updates neither centre the window again nor make a second splash.
  if (firstUpdate_) {
    firstUpdate_ = FALSE;
    if (frame != nullptr && frame->Widget() != nullptr) {
      // Sized before it is centred, because the centre position depends on the final size.
      ResizeParentToFit();
      if (auto* main = dynamic_cast<CMainFrame*>(frame)) main->CenterOnScreen();
    }
    splash_ = std::make_unique<DlgSplash>("");
    if (splash_->Create(IDD_SPLASH, nullptr)) {
      splash_->ShowWindow(SW_SHOW);
    }
  }
  ResizeParentToFit();
  SetStatus("");
}

void CChunkelView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TARGET_EXT, targetExtension_);
  // A length check belongs directly after the exchange of its own field, since it applies to the
  // control exchanged last.
  DDV_MaxChars(pDX, targetExtension_, 3);
  DDX_Text(pDX, IDC_SOURCE_EXT, sourceExtension_);
  DDV_MaxChars(pDX, sourceExtension_, 3);
  DDX_Text(pDX, IDC_SUFFIX, suffix_);
  // The batch keeps at most 7 characters of a suffix: a longer one is refused, never cut.
  DDV_MaxChars(pDX, suffix_, static_cast<int>(kMaxSuffix));
  DDX_Text(pDX, IDC_STATUS, status_);
}

// A source choice sets the format, extension and suffix and counts the files again. A target
// choice changes only the format and extension, because it has no effect on which files match.
BOOL CChunkelView::OnControlNotice(UINT id, UINT code) {
  const int control = static_cast<int>(id);
  if (code == BN_CLICKED) {
    if (const SourceChoice* row = FindSourceChoice(control)) {
      sourceFormat_ = row->format;
      sourceExtension_ = row->extension;
      suffix_ = row->suffix;
      UpdateData(FALSE);
      RefreshSource("");
      return TRUE;
    }
    if (const TargetChoice* row = FindTargetChoice(control)) {
      targetFormat_ = row->format;
      targetExtension_ = row->extension;
      UpdateData(FALSE);
      if (CChunkelDoc* doc = GetDocument()) doc->SetTargetFormat(targetFormat_);
      return TRUE;
    }
  }
  if (control == IDC_SOURCE_EXT && code == EN_CHANGE) {
    // All fields are read first, so that edits in the others survive the write below. The suffix
    // follows the source extension: typing "wav" there makes the suffix "wav" too.
    UpdateData(TRUE);
    suffix_ = sourceExtension_;
    UpdateData(FALSE);
    RefreshSource("");
    return TRUE;
  }
  return FALSE;
}

BOOL CChunkelView::OnViewCommand(UINT id) {
  switch (id) {
    case ID_SELECT_FOLDER: OnSelectFolder(); return TRUE;
    case ID_CONVERT: OnConvert(); return TRUE;
    case ID_CANCEL_BATCH: OnCancel(); return TRUE;
    case ID_PLAY: OnPlay(); return TRUE;
    case ID_INFORMATION: OnInformation(); return TRUE;
    default: return FALSE;
  }
}

BOOL CChunkelView::IsBatchRunning() const {
  const CChunkelDoc* doc = GetDocument();
  // Both conditions are needed: batch_ stays set when a batch ends by itself, and OnCancel clears
  // it while the worker may still be finishing a file. In that last case Convert loses its check
  // mark but remains disabled.
  return batch_ && doc != nullptr && doc->IsWorkerRunning() ? TRUE : FALSE;
}

BOOL CChunkelView::OnUpdateCommand(CCmdUI* state) {
  CChunkelDoc* doc = GetDocument();
  if (state == nullptr || doc == nullptr) return FALSE;
  switch (state->m_nID) {
    case ID_CONVERT:
      // A running batch owns its job: no second Convert until it ends.
      state->Enable(!doc->GetPathName().empty() && !doc->IsWorkerRunning());
      state->SetCheck(IsBatchRunning() ? 1 : 0);
      return TRUE;
    case ID_SELECT_FOLDER:
    // A negative format means that no source has been chosen yet; opening needs one for the file
    // filter.
    case ID_FILE_OPEN: state->Enable(sourceFormat_ >= 0); return TRUE;
    case ID_INFORMATION:
    case ID_PLAY: state->Enable(doc->HasSignal()); return TRUE;
    case ID_CANCEL_BATCH: state->Enable(IsBatchRunning()); return TRUE;
    default: return FALSE;
  }
}

// Applies the form's choices to the document and counts the source's files again. An empty path
// keeps the present source, any other replaces it first.
void CChunkelView::RefreshSource(const char* path) {
  CChunkelDoc* doc = GetDocument();
  if (doc == nullptr) return;
  if (path != nullptr && path[0] != '\0') doc->SetSource(path);
  // OnNewDocument clears the path and drops the open signal, so the path is saved here and set
  // again below.
  const std::string kept = doc->GetPathName();
  doc->OnNewDocument();
  doc->SetSourceFormat(sourceFormat_);
  doc->SetSourceExtension(sourceExtension_.c_str());
  doc->SetTargetFormat(targetFormat_);
  std::string text;
  // The bar keeps the range 0 to 1 when there is no source; a folder with 12 matching files makes
  // it 0 to 12.
  int count = 1;
  // A folder is always searched, so that one that cannot be read says why.
  if (!kept.empty() && (IsFolder(kept) || LibPath(kept.c_str()).IsAccessible(4))) {
    doc->SetSource(kept.c_str());
    count = doc->CountFiles();
    text = CountText(*doc, count);
  }
  SetStatus(text.c_str());
  SetBatchPos(0);
  SetBatchRange(count);
}

void CChunkelView::OnSelectFolder() {
  std::string path;
  {
    DlgDirBrowse browse;
    const char* chosen = browse.Browse("Select Source Directory");
    // Copied while the browse object still exists, since the returned pointer may refer to its
    // storage.
    path = chosen != nullptr ? chosen : "";
  }
  if (path.empty()) return;
  if (IsFolder(path)) {
    RefreshSource(path.c_str());
  } else {
    ErrorBox("Folder non valid");
  }
}

void CChunkelView::ToMainStatus(const std::string& text) {
  if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->SetStatusText(text.c_str());
}

void CChunkelView::OnConvert() {
  CChunkelDoc* doc = GetDocument();
  if (doc == nullptr || doc->IsWorkerRunning()) return;
  // Playback uses the converter's signal, which converting a file replaces.
  doc->StopPlayback();
  // A value the form refuses (too long) ends the command at its own message.
  if (!UpdateData(TRUE)) return;
  SetStatus("Processing...");
  ToMainStatus("Processing...");
  if (sourceFormat_ < 0) {
    torvi::ShowUserMessage("Please, define a source format", "Chunkel", torvi::MB_OK);
    return;
  }
  if (targetFormat_ < 0) {
    torvi::ShowUserMessage("Please, define a target format", "Chunkel", torvi::MB_OK);
    return;
  }
  // Both conversions take these three values from the document, while the target extension and the
  // suffix are passed as arguments.
  doc->SetSourceFormat(sourceFormat_);
  doc->SetTargetFormat(targetFormat_);
  doc->SetSourceExtension(sourceExtension_.c_str());
  std::string text;
  int count = 1;
  const std::string source = doc->GetPathName();
  if (!Exists(source)) {
    ErrorBox("Selection non valid");
  } else if (IsFolder(source)) {
    // Returns once the worker has started; progress arrives later as messages, which the
    // application passes to SetBatchPos.
    count = doc->ConvertFolder(targetExtension_.c_str(), suffix_.c_str());
    text = CountText(*doc, count);
    // Set even when no batch was started; IsBatchRunning also asks the worker, so the flag alone
    // has no effect.
    batch_ = TRUE;
    ToMainStatus(text);
  } else {
    // Runs to its end in this thread, so the text already tells the outcome. The count stays 1.
    text = doc->ConvertFile(targetExtension_.c_str(), suffix_.c_str());
    batch_ = FALSE;
    ToMainStatus(text);
  }
  SetStatus(text.c_str());
  SetBatchPos(0);
  SetBatchRange(count);
}

void CChunkelView::OnCancel() {
  // Only sets the event that asks the worker to stop, without waiting for it. Clearing batch_
  // disables Cancel meanwhile.
  if (CChunkelDoc* doc = GetDocument()) doc->Cancel();
  batch_ = FALSE;
}

void CChunkelView::OnPlay() {
  CChunkelDoc* doc = GetDocument();
  if (doc == nullptr) return;
  doc->Play();
  // Play is a toggle and can also fail to open the output, so the timer is started only if
  // something now plays.
  if (doc->GetPlayer() != nullptr && doc->GetPlayer()->IsPlaying()) {
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->FollowPlayback();
  }
}

void CChunkelView::OnInformation() {
  if (CChunkelDoc* doc = GetDocument()) doc->ShowInformation();
}

std::string CChunkelView::GetOpenFilter() {
  // Picks up an extension typed since the last read. An empty one becomes "*", so the filter is
  // not built from an empty extension.
  UpdateData(TRUE);
  if (sourceExtension_.empty()) sourceExtension_ = "*";
  return OpenFilterFor(sourceFormat_, sourceExtension_);
}

void CChunkelView::SetStatus(const char* text) {
  status_ = text != nullptr ? text : "";
  // Writes every exchanged field, not just the status: text typed into the form has to be read
  // with UpdateData(TRUE) before this is called.
  UpdateData(FALSE);
}

void CChunkelView::SetBatchRange(int count) {
  Form().SetProgressRange(IDC_BATCH_BAR, 0, count);
  UpdateData(FALSE);
}

void CChunkelView::SetBatchPos(int position) {
  // The position counts converted files: with a range of 0 to 12, position 3 fills a quarter of
  // the bar.
  Form().SetProgressPos(IDC_BATCH_BAR, position);
  UpdateData(FALSE);
}

void CChunkelView::UpdatePlayProgress() {
  const CChunkelDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // The present range and position are compared first, so a tick that changes nothing leaves the
  // bar untouched. A playback of 2500 ms sets the range 0 to 2500 once, and position 1250 then
  // shows half.
  int lower = 0, upper = 0;
  Form().GetProgressRange(IDC_PLAY_BAR, lower, upper);
  const int duration = doc->GetDurationMs();
  // The bar never shows an empty range: 0 ms shows as 0..1.
  if (upper != duration && !(duration <= 0 && upper == 1)) Form().SetProgressRange(IDC_PLAY_BAR, 0, duration);
  if (Form().GetProgressPos(IDC_PLAY_BAR) != doc->GetPositionMs()) Form().SetProgressPos(IDC_PLAY_BAR, doc->GetPositionMs());
}

}  // namespace chunkel
