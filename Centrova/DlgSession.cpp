/*
 * Runs the dialog that lists the recording sessions and gives registered programs their data
 * folders, with the shared LibRegistry as the store. OnCommand turns control notifications into
 * handler calls; the handlers read the control texts, write the registry and switch the buttons to
 * match. Adding, deleting and setting a path reach the registry at once, and nothing here takes
 * them back on Cancel. A session merely picked or typed becomes the current one in the saving pass
 * of DoDataExchange.
 */
#include "DlgSession.h"

#include "CentrovaText.h"
#include "DataExchange.h"
#include "DialogControlExtras.h"
#include "DialogTemplate.h"
#include "LibFilePath.h"
#include "LibRegistry.h"
#include "SuiteFolders.h"
#include "UserMessage.h"

namespace centrova {

namespace {

using K = DialogControlKind;

constexpr int kSessionName = 39928;
constexpr int kApplications = 17101;
constexpr int kPath = 17102;
constexpr int kBrowse = 17103;
constexpr int kAddSession = 17104;
constexpr int kDeleteSession = 17105;
constexpr int kSetPath = 17106;
constexpr const char* kDefault = "default";

// A second call finds the template under its id and returns, so each new dialog can call this.
// Most captions given here are replaced in OnInitDialog; the one on IDOK stays.
void RegisterSessionTemplate() {
  if (torvi::ui::FindDialogTemplate(CDlgSession::kTemplateId)) return;
  DialogTemplate t;
  t.cx = 300;
  t.cy = 196;
  t.caption = "Sessions";
  t.controls = {
      {17107, K::Static, 7, 7, 150, 8, "Nom de la session", 0},
      {kSessionName, K::ComboBox, 7, 18, 200, 14, "", CBS_DROPDOWN | CBS_SORT},
      {kAddSession, K::PushButton, 215, 17, 78, 14, "Ajouter", 0},
      {kDeleteSession, K::PushButton, 215, 35, 78, 14, "Supprimer", 0},
      {17108, K::Static, 7, 40, 150, 8, "Application", 0},
      {kApplications, K::ListBox, 7, 51, 200, 80, "", LBS_EXTENDEDSEL},
      {17109, K::Static, 7, 137, 150, 8, "Chemin des donnees", 0},
      {kPath, K::Edit, 7, 148, 200, 14, "", ES_AUTOHSCROLL},
      {kBrowse, K::PushButton, 215, 148, 78, 14, "Parcourir", 0},
      {kSetPath, K::PushButton, 215, 130, 78, 14, "Appliquer", 0},
      {IDOK, K::DefPushButton, 161, 175, 64, 14, "OK", 0},
      {IDCANCEL, K::PushButton, 229, 175, 64, 14, "Annuler", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgSession::kTemplateId, t);
}

// The file name and extension of a registered executable ("Prosody.EXE").
std::string ExecutableFileName(const char* exe) {
  // A null name becomes an empty path, so the result is then the file name of an empty path.
  LibFilePath path(exe != nullptr ? exe : "");
  return path.GetFileName();
}

}  // namespace

// The comma expression registers the template before the base constructor gets its id; the
// constructor body would run too late for that.
CDlgSession::CDlgSession(CWnd* parent) : CDialog((RegisterSessionTemplate(), kTemplateId), parent) {}

BOOL CDlgSession::OnInitDialog() {
  SetWindowText(LoadText(17302).c_str());
  const std::pair<int, UINT> labels[] = {{17107, 17312}, {17108, 17310},       {17109, 17311},
                                         {kBrowse, 4010}, {kSetPath, 17315},     {kAddSession, 17314},
                                         {kDeleteSession, 17313}, {IDCANCEL, 4002}};
  for (const auto& [control, text] : labels) SetDlgItemText(control, LoadText(text).c_str());
  torvi::ui::LimitComboText(*this, kSessionName, kNameChars);
  return CDialog::OnInitDialog();
}

// The loading pass fills both lists from the registry and sets the buttons; the saving pass only
// hands the session name on. Without a registry neither pass touches anything.
void CDlgSession::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  LibRegistry* registry = LibRegistry::GetInstance();
  if (registry == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    const char* current = registry->GetCurrentSession();
    FillSessions(current != nullptr ? current : "");
    ResetContent(kApplications);
    for (int i = 0; i < registry->GetApplicationCount(); ++i) AddString(kApplications, registry->GetApplicationName(i));
    EnableDlgItem(kAddSession, FALSE);
    EnableDlgItem(kSetPath, FALSE);
    // Must follow FillSessions, because the answer depends on the session now shown in the field.
    // The session named "default" cannot be deleted.
    EnableDlgItem(kDeleteSession, GetDlgItemText(kSessionName) != kDefault);
    return;
  }
  // An empty field names no session: the current one stays.
  const std::string name = GetDlgItemText(kSessionName);
  if (!name.empty()) registry->SetCurrentSession(name.c_str());
}

// The combo box, list and path field answer FALSE to notifications they do not use. The buttons
// act on whatever code comes, and other ids, OK and Cancel among them, go to CDialog.
BOOL CDlgSession::OnCommand(UINT id, UINT code) {
  switch (id) {
    case kSessionName:
      if (code == CBN_SELCHANGE) OnSelChangeSession();
      else if (code == CBN_EDITCHANGE) OnEditChangeSession();
      else return FALSE;
      return TRUE;
    case kApplications:
      if (code != LBN_SELCHANGE) return FALSE;
      OnSelChangeApplications();
      return TRUE;
    case kPath:
      if (code != EN_CHANGE) return FALSE;
      OnChangePath();
      return TRUE;
    case kBrowse: OnBrowse(); return TRUE;
    case kAddSession: OnAddSession(); return TRUE;
    case kDeleteSession: OnDeleteSession(); return TRUE;
    case kSetPath: OnSetPath(); return TRUE;
    default: return CDialog::OnCommand(id, code);
  }
}

// Rebuilds the list from the registry, so it shows what is stored and not what a handler assumes.
// Without a registry it stays empty.
void CDlgSession::FillSessions(const std::string& select) {
  LibRegistry* registry = LibRegistry::GetInstance();
  ResetContent(kSessionName);
  if (registry == nullptr) return;
  for (int i = 0; i < registry->GetSessionCount(); ++i) AddString(kSessionName, registry->GetSessionName(i));
  // The entry is looked up by its text: the combo box sorts its entries, so a registry index is no
  // list position.
  SetCurSel(kSessionName, torvi::ui::FindStringExact(*this, kSessionName, select));
}

// A listed session exists already, so there is nothing to add. The program selection is cleared so
// that the next pick fetches the folder for this session.
void CDlgSession::OnSelChangeSession() {
  EnableDlgItem(kAddSession, FALSE);
  EnableDlgItem(kDeleteSession, GetDlgItemText(kSessionName) != kDefault);
  EnableDlgItem(kApplications, TRUE);
  torvi::ui::ClearListSelection(*this, kApplications);
}

// A name being typed may not be a session yet, so the programs stay disabled until it is added or
// a listed session is picked.
void CDlgSession::OnEditChangeSession() {
  EnableDlgItem(kAddSession, GetDlgItemText(kSessionName).empty() ? FALSE : TRUE);
  EnableDlgItem(kApplications, FALSE);
  torvi::ui::ClearListSelection(*this, kApplications);
}

void CDlgSession::OnSelChangeApplications() {
  LibRegistry* registry = LibRegistry::GetInstance();
  const int item = GetCurSel(kApplications);
  // A session must be selected in the list; typed text alone is not enough.
  if (registry == nullptr || item < 0 || GetCurSel(kSessionName) < 0) return;
  const std::string session = GetDlgItemText(kSessionName);
  LibFilePath folder;
  // The list position serves as the registry's application index. This holds because
  // DoDataExchange adds the programs in registry order and the list box has no sorting style;
  // adding LBS_SORT would break it.
  registry->GetSessionPath(session.c_str(), ExecutableFileName(registry->GetApplicationExe(item)).c_str(), &folder);
  // Writing the field raises EN_CHANGE, which OnChangePath would otherwise take for an edit by the
  // user. The count has to stay raised until that notification has been handled.
  ++update_;
  SetDlgItemText(kPath, folder.GetFolder());
  --update_;
}

// While update_ is above zero the dialog is showing a stored folder, so there is nothing to apply
// and the button goes off. At zero the text is a new choice and the button goes on.
void CDlgSession::OnChangePath() { EnableDlgItem(kSetPath, update_ > 0 ? FALSE : TRUE); }

void CDlgSession::OnBrowse() {
  std::string folder = GetDlgItemText(kPath);
  // update_ is left alone here on purpose of the button: a browsed folder counts as an edit and
  // enables kSetPath.
  if (torvi::ui::BrowseForFolder(this, "Select a directory", folder)) SetDlgItemText(kPath, folder.c_str());
}

void CDlgSession::OnAddSession() {
  LibRegistry* registry = LibRegistry::GetInstance();
  const std::string name = GetDlgItemText(kSessionName);
  if (registry == nullptr || name.empty()) return;
  // The new session starts with the current session's folders.
  const std::string current = registry->GetCurrentSession() != nullptr ? registry->GetCurrentSession() : "";
  // Storing a folder for each program under the new name is what makes the session; no separate
  // call creates it. With three programs, three folders are copied.
  for (int i = 0; i < registry->GetApplicationCount(); ++i) {
    const std::string value = ExecutableFileName(registry->GetApplicationExe(i));
    LibFilePath folder;
    registry->GetSessionPath(current.c_str(), value.c_str(), &folder);
    registry->SetSessionPath(name.c_str(), value.c_str(), &folder);
  }
  FillSessions(name);
  SetDlgItemText(kSessionName, name.c_str());
  EnableDlgItem(kAddSession, FALSE);
  EnableDlgItem(kDeleteSession, name != kDefault);
  EnableDlgItem(kApplications, TRUE);
}

// After the deletion the dialog falls back to the default session in the list, the field and the
// registry.
void CDlgSession::OnDeleteSession() {
  LibRegistry* registry = LibRegistry::GetInstance();
  const std::string name = GetDlgItemText(kSessionName);
  if (registry == nullptr) return;
  const std::string question = "Do you really want to delete the " + name + " recording session";
  // Every answer but No deletes, as the box's closing cross does.
  if (torvi::ShowUserMessage(question, "Delete session", torvi::MB_YESNO | torvi::MB_ICONQUESTION) == torvi::IDNO)
    return;
  registry->DeleteSession(name.c_str());
  FillSessions(kDefault);
  SetDlgItemText(kSessionName, kDefault);
  // Done even when the deleted session was not the current one, so the registry's current session
  // cannot be the one just removed.
  registry->SetCurrentSession(kDefault);
  EnableDlgItem(kDeleteSession, FALSE);
  EnableDlgItem(kAddSession, FALSE);
  EnableDlgItem(kApplications, TRUE);
}

// The folder must exist or be created before anything is stored. On failure the registry keeps its
// paths and the button stays enabled for another try.
void CDlgSession::OnSetPath() {
  LibRegistry* registry = LibRegistry::GetInstance();
  if (registry == nullptr) return;
  const std::string folder = GetDlgItemText(kPath);
  if (!torvi::sys::EnsureFolder(folder)) {
    torvi::ShowUserMessage("Unable to create " + folder + " directory", "file error", torvi::MB_OK | torvi::MB_ICONHAND);
    return;
  }
  const std::string session = GetDlgItemText(kSessionName);
  LibFilePath path;
  path.SetFolder(folder.c_str());
  // Every selected program served here gets the same folder: with two selected, two entries are
  // written. The item is again used as the registry's application index.
  for (const int item : torvi::ui::GetListSelItems(*this, kApplications, kMaxSelected))
    registry->SetSessionPath(session.c_str(), ExecutableFileName(registry->GetApplicationExe(item)).c_str(), &path);
  // Stays off until the path field changes again.
  EnableDlgItem(kSetPath, FALSE);
}

}  // namespace centrova
