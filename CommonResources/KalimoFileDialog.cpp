/*
 * Connects the patient panel's controls in a file dialog to a KalimoFilePanel, which holds the
 * field values and the file name logic. When opening, each newly selected file is previewed in
 * disabled fields; when saving, edits and buttons change the panel's fields and may propose a file
 * name. ShowFields copies the values back to the controls. Accepting the dialog passes the path
 * and filter index to the panel.
 */
#include "KalimoFileDialog.h"

#include <iterator>

#include "KalimoDialog.h"

namespace {

constexpr int kFieldIds[] = {1013, 1014, 1015, 1016, 1017, 1018, 1019};
// Labels and their strings are paired by index with the next table, so both must keep the same
// length and order.
constexpr int kLabelIds[] = {1024, 1025, 1021, 1022, 1023, 1020, 1026};
constexpr UINT kLabelStrings[] = {3517, 3518, 3514, 3515, 3516, 3513, 3519};

}  // namespace

CKalimoFileDialog::CKalimoFileDialog(BOOL open, LibFilePath* result, LibPatientInfo* patient, const char* filter,
                                     CWnd* parent)
    : CFileDialog(open, filter, parent), panel_(open, result, patient) {
  RegisterCommonDialogs();
  if (panel_.InitialFilterIndex() > 0) SetFilterIndex(panel_.InitialFilterIndex());
  SetInitialFolder(panel_.InitialFolder().c_str());
  SetPanelTemplate(open ? IDD_FILE_PANEL_OPEN : IDD_FILE_PANEL_SAVE);
}

void CKalimoFileDialog::ShowFields() {
  CDialog* panel = GetPanel();
  if (panel == nullptr) return;
  // Setting a text raises EN_CHANGE; without this flag OnPanelCommand would pass it to SetField
  // and count the filling as an edit by the user.
  filling_ = true;
  PatientFields fields = panel_.Fields();
  // FieldFor returns null for an id it does not know and the result is used unchecked, so
  // kFieldIds may hold only ids listed there.
  for (int id : kFieldIds) panel->SetDlgItemText(id, KalimoFilePanel::FieldFor(fields, id)->c_str());
  filling_ = false;
}

void CKalimoFileDialog::OnInitDone() {
  CDialog* panel = GetPanel();
  if (panel == nullptr) return;
  for (size_t i = 0; i < std::size(kLabelIds); ++i)
    panel->SetDlgItemText(kLabelIds[i], CommonString(kLabelStrings[i]).c_str());
  if (IsOpenMode()) {
    // The preview is read-only: edits there would change nothing.
    for (int id : kFieldIds) panel->EnableDlgItem(id, FALSE);
    return;
  }
  panel->SetDlgItemText(1011, CommonString(3511).c_str());
  panel->SetDlgItemText(1010, CommonString(3510).c_str());
  panel->SetDlgItemText(1012, CommonString(3512).c_str());
  panel_.Start();
  ShowFields();
}

void CKalimoFileDialog::OnFileNameChange() {
  if (!IsOpenMode()) return;
  panel_.PreviewFile(GetPathName().c_str());
  ShowFields();
}

void CKalimoFileDialog::OnFolderChange() { panel_.FolderChanged(); }

void CKalimoFileDialog::OnAccepted() { panel_.Accept(GetPathName().c_str(), GetFilterIndex()); }

BOOL CKalimoFileDialog::OnPanelCommand(UINT id, UINT code) {
  if (code == EN_CHANGE) {
    if (filling_ || IsOpenMode()) return TRUE;
    CDialog* panel = GetPanel();
    if (panel != nullptr) panel_.SetField(static_cast<int>(id), panel->GetDlgItemText(static_cast<int>(id)));
    return TRUE;
  }
  if (code != BN_CLICKED || IsOpenMode()) return FALSE;
  switch (id) {
    case 1012: OnGenerateFileName(); return TRUE;
    case 1011: OnClearPatient(); return TRUE;
    case 1010: OnCurrentPatient(); return TRUE;
    default: return FALSE;
  }
}

void CKalimoFileDialog::OnGenerateFileName() { SetFileNameText(panel_.GenerateFileName().c_str()); }

void CKalimoFileDialog::OnCurrentPatient() {
  // Must come before ShowFields, as it loads the session's patient into the fields and also builds
  // the name.
  const std::string name = panel_.CurrentPatient();
  ShowFields();
  SetFileNameText(name.c_str());
}

void CKalimoFileDialog::OnClearPatient() {
  panel_.ClearPatient();
  ShowFields();
}
