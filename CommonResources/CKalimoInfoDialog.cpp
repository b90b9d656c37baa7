/*
 * Edits the patient data of a recording and shows where the recording came from. The constructor
 * copies the patient and the recording's texts into strings, DoDataExchange moves these between
 * members and controls, and GetPatientFields writes them back to the patient when the exchange
 * saves. The RecordingInfo block is borrowed from the caller and must outlive the dialog. Its
 * changed flag is cleared at construction and set by edit notifications.
 */
#include "CKalimoInfoDialog.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "CommonStrings.h"
#include "KalimoDialog.h"
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "LibPatientInfo.h"

namespace {

// Does nothing once the template is registered, so each dialog can call it from its constructor.
void RegisterInfoDialogTemplate() {
  if (torvi::ui::FindDialogTemplate(CKalimoInfoDialog::kTemplateId)) return;
  using K = DialogControlKind;
  const UINT edit = ES_AUTOHSCROLL;
  DialogTemplate t;
  t.cx = 288;
  t.cy = 127;
  t.caption = "Informations ";
  t.controls = {
      {1, K::DefPushButton, 89, 106, 50, 14, "OK", 0},
      {2, K::PushButton, 144, 106, 50, 14, "Annuler", 0},
      {1024, K::Static, 7, 10, 41, 8, "Nom", SS_RIGHT},
      {1017, K::Edit, 53, 7, 48, 14, "", edit},
      {1025, K::Static, 109, 10, 37, 8, "Pr\xe9nom", SS_RIGHT},
      {1018, K::Edit, 151, 7, 40, 14, "", edit},
      {1021, K::Static, 195, 10, 25, 8, "Age", SS_RIGHT},
      {1014, K::Edit, 225, 7, 17, 14, "", edit},
      {1022, K::Static, 247, 10, 18, 8, "Sexe", SS_RIGHT},
      {1015, K::Edit, 269, 7, 12, 14, "", edit},
      {1020, K::Static, 7, 28, 40, 8, "Contenu", SS_RIGHT},
      {1013, K::Edit, 53, 25, 228, 14, "", edit},
      {1023, K::Static, 7, 46, 40, 8, "Comment.", SS_RIGHT},
      {1016, K::Edit, 53, 43, 228, 14, "", edit},
      {1026, K::Static, 7, 64, 41, 8, "Clefs", SS_RIGHT},
      {1019, K::Edit, 53, 61, 228, 14, "", edit | ES_UPPERCASE},
      {1042, K::Static, 53, 81, 228, 8, "Path", 0},
      {1040, K::Static, 53, 93, 41, 8, "Date", 0},
      {1041, K::Static, 101, 93, 138, 8, "Recorder", 0},
  };
  torvi::ui::RegisterDialogTemplate(CKalimoInfoDialog::kTemplateId, t);
}

// The decimal value of the text; 0 when it holds none.
int DecimalOf(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // from_chars accepts a minus sign but neither leading blanks nor a plus, so these are skipped by
  // hand. It leaves value at 0 when no number follows or the number overflows int; "42 ans" gives
  // 42.
  if (at < text.size() && text[at] == '+') ++at;
  int value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

// Reads at most size bytes, so a fixed array filled to its last byte without a terminator is still
// copied correctly.
std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

CKalimoInfoDialog::CKalimoInfoDialog(RecordingInfo* info, CWnd* parent)
    : CDialog((RegisterInfoDialogTemplate(), kTemplateId), parent), info_(info) {
  // The labels are members because DoDataExchange transfers them like the values; they replace the
  // French template texts.
  nameLabel_ = CommonString(3517);
  firstNameLabel_ = CommonString(3518);
  ageLabel_ = CommonString(3514);
  sexLabel_ = CommonString(3515);
  commentLabel_ = CommonString(3516);
  contentLabel_ = CommonString(3513);
  keysLabel_ = CommonString(3519);
  // Without a block the dialog still opens, with its labels set and its values empty.
  if (!info_) return;
  info_->changed = 0;
  if (const LibPatientInfo* patient = info_->patient) {
    name_ = patient->GetName();
    firstName_ = patient->GetFirstName();
    content_ = patient->GetContent();
    comment_ = patient->GetComment();
    keys_ = patient->GetKeys();
    // An age of 0 or less counts as unknown and leaves the field empty. Saving an empty field
    // gives 0 again through DecimalOf.
    if (patient->GetAge() > 0) age_ = std::to_string(patient->GetAge());
    // Code 1 shows M, any other positive code F, and the rest an empty field.
    if (patient->GetSex() == 1) {
      sex_ = "M";
    } else if (patient->GetSex() > 0) {
      sex_ = "F";
    }
  }
  path_ = Bounded(info_->filesPattern, sizeof info_->filesPattern);
  date_ = Bounded(info_->date, sizeof info_->date);
  software_ = Bounded(info_->software, sizeof info_->software);
}

BOOL CKalimoInfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(torvi::res::FirstLine(CommonString(5045)).c_str());
  return TRUE;
}

void CKalimoInfoDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1014, age_);
  DDX_Text(pDX, 1016, comment_);
  DDX_Text(pDX, 1013, content_);
  DDX_Text(pDX, 1018, firstName_);
  DDX_Text(pDX, 1019, keys_);
  DDX_Text(pDX, 1017, name_);
  DDX_Text(pDX, 1015, sex_);
  DDX_Text(pDX, 1021, ageLabel_);
  DDX_Text(pDX, 1023, commentLabel_);
  DDX_Text(pDX, 1020, contentLabel_);
  DDX_Text(pDX, 1025, firstNameLabel_);
  DDX_Text(pDX, 1026, keysLabel_);
  DDX_Text(pDX, 1024, nameLabel_);
  DDX_Text(pDX, 1022, sexLabel_);
  DDX_Text(pDX, 1042, path_);
  DDX_Text(pDX, 1040, date_);
  DDX_Text(pDX, 1041, software_);
  // Must come after the transfers above, because GetPatientFields reads the members they have just
  // filled.
  if (pDX->m_bSaveAndValidate) GetPatientFields();
}

BOOL CKalimoInfoDialog::OnCommand(UINT id, UINT code) {
  // The seven patient edits have the consecutive ids 1013 to 1019. The labels start at 1020 and so
  // never set the flag.
  if (code == EN_CHANGE && id >= 1013 && id <= 1019) {
    if (info_) info_->changed = 1;
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CKalimoInfoDialog::GetPatientFields() {
  if (!info_ || !info_->patient) return;
  LibPatientInfo* patient = info_->patient;
  patient->SetName(name_.c_str());
  patient->SetFirstName(firstName_.c_str());
  patient->SetAge(DecimalOf(age_));
  // An empty field keeps the patient's stored sex, while a letter other than M or F sets it to 0.
  // Only the first character counts, in either case: "f" stores 2.
  if (!sex_.empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(sex_[0])));
    patient->SetSex(c == 'M' ? 1 : c == 'F' ? 2 : 0);
  }
  patient->SetComment(comment_.c_str());
  patient->SetContent(content_.c_str());
  patient->SetKeys(keys_.c_str());
}
