/*
 * Edits a patient record through copies of its fields. The constructor fills the members from the
 * record, DoDataExchange moves them between members and controls, and an exchange that has not
 * failed copies them back to the record. The record belongs to the caller and must outlive the
 * dialog. With a null record the fields start empty, age 0, and nothing is written.
 */
#include "DlgPatientInfo.h"

#include <cctype>

#include "CentrovaText.h"
#include "DataExchange.h"
#include "DialogControlExtras.h"
#include "DialogTemplate.h"
#include "LibPatientInfo.h"

namespace centrova {

namespace {

using K = DialogControlKind;

// Widths of the stored record, less its terminator: longer text would be cut without a word.
constexpr int kNameChars = LibPatientInfo::kNameWidth - 1;
constexpr int kFirstNameChars = LibPatientInfo::kFirstNameWidth - 1;
constexpr int kCommentChars = LibPatientInfo::kCommentWidth - 1;
constexpr int kKeysChars = LibPatientInfo::kKeysWidth - 1;
// The stored record brackets every field: a bracket typed into one would split it.
constexpr const char* kRefused = "[]";

void RegisterPatientInfoTemplate() {
  // The template is registered at the first use; later dialogs find it and leave it as it is.
  if (torvi::ui::FindDialogTemplate(CDlgPatientInfo::kTemplateId)) return;
  DialogTemplate t;
  t.cx = 260;
  t.cy = 118;
  t.caption = "Patient";
  t.controls = {
      {1024, K::Static, 7, 10, 50, 8, "Patient", SS_RIGHT},
      {1017, K::Edit, 62, 7, 190, 14, "", ES_AUTOHSCROLL},
      {1025, K::Static, 7, 28, 50, 8, "Prenom", SS_RIGHT},
      {1018, K::Edit, 62, 25, 190, 14, "", ES_AUTOHSCROLL},
      {1021, K::Static, 7, 46, 50, 8, "Age", SS_RIGHT},
      {1014, K::Edit, 62, 43, 30, 14, "", ES_AUTOHSCROLL},
      {1022, K::Static, 100, 46, 40, 8, "Sexe", SS_RIGHT},
      {1015, K::Edit, 145, 43, 16, 14, "", 0},
      {1023, K::Static, 7, 64, 50, 8, "Commentaire", SS_RIGHT},
      {1016, K::Edit, 62, 61, 190, 14, "", ES_AUTOHSCROLL},
      {1026, K::Static, 7, 82, 50, 8, "Cles", SS_RIGHT},
      {1019, K::Edit, 62, 79, 190, 14, "", ES_AUTOHSCROLL | ES_UPPERCASE},
      {IDOK, K::DefPushButton, 148, 99, 50, 14, "OK", 0},
      {IDCANCEL, K::PushButton, 202, 99, 50, 14, "Annuler", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgPatientInfo::kTemplateId, t);
}

}  // namespace

// The comma expression registers the template before the base class receives its id. The base is
// initialised first, so a call in the constructor's body would come too late for it.
CDlgPatientInfo::CDlgPatientInfo(LibPatientInfo* patient, CWnd* parent)
    : CDialog((RegisterPatientInfoTemplate(), kTemplateId), parent), patient_(patient) {
  if (patient_ == nullptr) return;
  name_ = patient_->GetName();
  firstName_ = patient_->GetFirstName();
  age_ = patient_->GetAge();
  sex_ = LetterFromSex(patient_->GetSex());
  comment_ = patient_->GetComment();
  keys_ = patient_->GetKeys();
}

// Only the first character counts, in either case: "M" and "male" give 1. The 'x' merely stands in
// for an empty text and matches neither letter. The cast matters because tolower is undefined for
// negative values, which a plain char may hold for an accented letter.
int CDlgPatientInfo::SexFromLetter(const std::string& letter) {
  const char first = letter.empty() ? 'x' : static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
  if (first == 'm') return 1;
  if (first == 'f') return 2;
  return 0;
}

// Any value but 0 and 1 shows as "f", so a stored 3 would come back from SexFromLetter as 2.
std::string CDlgPatientInfo::LetterFromSex(int sex) {
  if (sex == 1) return "m";
  if (sex != 0) return "f";
  return "";
}

BOOL CDlgPatientInfo::OnInitDialog() {
  SetWindowText(LoadText(17301).c_str());
  // Each pair is a control and the id of its string. The strings replace the captions of the
  // template, and an id the table lacks would blank its label.
  const std::pair<int, UINT> labels[] = {{1024, 3517}, {1025, 3518}, {1021, 3514}, {1022, 3515},
                                         {1023, 3516}, {1026, 3519}, {IDCANCEL, 4002}};
  for (const auto& [control, text] : labels) SetDlgItemText(control, LoadText(text).c_str());
  for (const int field : {1017, 1018, 1014, 1015, 1016, 1019}) torvi::ui::SetRefusedCharacters(*this, field, kRefused);
  return CDialog::OnInitDialog();
}

void CDlgPatientInfo::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1017, name_);
  // Each check directly follows the exchange of its own field, because the framework ties a failed
  // check to the control exchanged last.
  DDV_MaxChars(pDX, name_, kNameChars);
  DDX_Text(pDX, 1018, firstName_);
  DDV_MaxChars(pDX, firstName_, kFirstNameChars);
  DDX_Text(pDX, 1014, age_);
  // Both ends are allowed: 150 passes, 151 does not.
  DDV_MinMaxInt(pDX, age_, 0, 150);
  DDX_Text(pDX, 1015, sex_);
  DDV_MaxChars(pDX, sex_, 1);
  DDX_Text(pDX, 1016, comment_);
  DDV_MaxChars(pDX, comment_, kCommentChars);
  DDX_Text(pDX, 1019, keys_);
  DDV_MaxChars(pDX, keys_, kKeysChars);
  // The setters come after the last check, so one refused field leaves the whole record as it was,
  // never half updated.
  if (pDX->Failed() || patient_ == nullptr) return;
  patient_->SetName(name_.c_str());
  patient_->SetFirstName(firstName_.c_str());
  patient_->SetAge(age_);
  patient_->SetSex(SexFromLetter(sex_));
  patient_->SetComment(comment_.c_str());
  patient_->SetKeys(keys_.c_str());
}

}  // namespace centrova
