/*
 * Keeps the controls of a settings page and its model of two references in step. A click or a
 * typed character arrives in OnCommand and goes to a small handler that changes model_. The change
 * returns to the screen in one of two ways: ShowChanged fills every control again, ShowChoices
 * sets the buttons alone. Nothing leaves the page until OnOK, which hands the model to the
 * engine's block and, if asked, to the profile.
 */
#include "DlgPropRefRhino.h"

#include "DataExchange.h"
#include "KalimoDialog.h"
#include "LibRegistry.h"

namespace {

using Page = CDlgPropRefRhino;

// Entry i of the table below belongs to captions_[i], so the table, that array and the loops over
// them must keep the same length of 9.
struct Caption {
  int control;
  UINT string;
};
// The controls whose template text the string table replaces.
constexpr Caption kCaptions[9] = {
    {Page::IDC_ISC_GROUP, 19000},   {Page::IDC_ISC_CHECK, 19001},          {Page::IDC_ISC_CUSTOM, 4030},
    {Page::IDC_BROMS_GROUP, 19008}, {Page::IDC_BROMS_CHECK, 19009},        {Page::IDC_RADIUS_CUSTOM, 4030},
    {CKalimoOptionPage::IDC_KEEP_DEFAULT, 4020}, {CKalimoOptionPage::IDC_DEFAULTS, 4021},
    {CKalimoOptionPage::IDC_RESET, 4022},
};

DialogTemplate ReferencePageTemplate() {
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 280;
  t.cy = 281;
  t.caption = "Settings";
  // Each WS_GROUP starts a radio set, so the choices count from that button: 0 to 3 for the
  // pressure, 0 to 2 for the radius. The custom button is the last of both sets.
  t.controls = {
      {Page::IDC_ISC_GROUP, K::GroupBox, 7, 7, 266, 105, "ISC resistance", 0},
      {Page::IDC_ISC_CHECK, K::CheckBox, 17, 24, 90, 10, "Reference at", 0},
      {Page::IDC_ISC, K::Edit, 110, 22, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_ISC_UNIT, K::Static, 165, 25, 30, 8, "Pa", 0},
      {Page::IDC_ISC_100, K::RadioButton, 30, 44, 100, 10, "100 Pa", WS_GROUP},
      {Page::IDC_ISC_150, K::RadioButton, 30, 58, 100, 10, "150 Pa", 0},
      {Page::IDC_ISC_200, K::RadioButton, 30, 72, 100, 10, "200 Pa", 0},
      {Page::IDC_ISC_CUSTOM, K::RadioButton, 30, 86, 100, 10, "Custom", 0},
      {Page::IDC_BROMS_GROUP, K::GroupBox, 7, 120, 266, 90, "Broms resistance", 0},
      {Page::IDC_BROMS_CHECK, K::CheckBox, 17, 137, 90, 10, "Rayon \xE0", 0},
      {Page::IDC_RADIUS, K::Edit, 110, 135, 50, 14, "", ES_RIGHT | ES_AUTOHSCROLL},
      {Page::IDC_RADIUS_UNIT, K::Static, 165, 138, 40, 8, "Pa,cc/s", 0},
      {Page::IDC_RADIUS_100, K::RadioButton, 30, 157, 100, 10, "100 Pa,cc/s", WS_GROUP},
      {Page::IDC_RADIUS_200, K::RadioButton, 30, 171, 100, 10, "200 Pa,cc/s", 0},
      {Page::IDC_RADIUS_CUSTOM, K::RadioButton, 30, 185, 100, 10, "Custom", 0},
  };
  CKalimoOptionPage::AddDefaultsBox(t);
  return t;
}

}  // namespace

// Without a block OnOK stores nothing, neither the values nor the defaults.
CDlgPropRefRhino::CDlgPropRefRhino() : CDlgPropRefRhino(nullptr) {}

CDlgPropRefRhino::CDlgPropRefRhino(RhinoReferences* block)
    : CKalimoOptionPage(IDD, ReferencePageTemplate, kCaption), block_(block), model_(block) {
  for (int i = 0; i < 9; ++i) captions_[i] = CommonString(kCaptions[i].string);
}

void CDlgPropRefRhino::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate)
    for (int i = 0; i < 9; ++i) SetDlgItemText(kCaptions[i].control, captions_[i].c_str());
  DDX_Check(pDX, IDC_ISC_CHECK, model_.iscCheck);
  DDX_Check(pDX, IDC_BROMS_CHECK, model_.radiusCheck);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  // Each range check directly follows the transfer of its own edit, as the MFC exchange scheme
  // requires, so that a failure points at the right control. 0 is within the range.
  DDX_Text(pDX, IDC_ISC, model_.isc);
  DDV_MinMaxFloat(pDX, model_.isc, 0.0f, rhino::kMaxReference);
  DDX_Text(pDX, IDC_RADIUS, model_.radius);
  DDV_MinMaxFloat(pDX, model_.radius, 0.0f, rhino::kMaxReference);
  DDX_Radio(pDX, IDC_ISC_100, model_.iscChoice);
  DDX_Radio(pDX, IDC_RADIUS_100, model_.radiusChoice);
}

BOOL CDlgPropRefRhino::OnCommand(UINT id, UINT code) {
  // The "Custom" buttons have no handler: a custom value is typed.
  static const Command<CDlgPropRefRhino> commands[] = {
      {IDC_ISC_CHECK, BN_CLICKED, &CDlgPropRefRhino::OnIscClicked},
      {IDC_ISC_100, BN_CLICKED, &CDlgPropRefRhino::OnIsc100},
      {IDC_ISC_150, BN_CLICKED, &CDlgPropRefRhino::OnIsc150},
      {IDC_ISC_200, BN_CLICKED, &CDlgPropRefRhino::OnIsc200},
      {IDC_ISC, EN_CHANGE, &CDlgPropRefRhino::OnIscEdited},
      {IDC_BROMS_CHECK, BN_CLICKED, &CDlgPropRefRhino::OnBromsClicked},
      {IDC_RADIUS_100, BN_CLICKED, &CDlgPropRefRhino::OnRadius100},
      {IDC_RADIUS_200, BN_CLICKED, &CDlgPropRefRhino::OnRadius200},
      {IDC_RADIUS, EN_CHANGE, &CDlgPropRefRhino::OnRadiusEdited},
  };
  // The page's own table is tried first; the base gets the command only when no entry handled it.
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

void CDlgPropRefRhino::ShowChanged() {
  // Derive has to run before Refill, or the controls would show the members as they were before
  // it.
  model_.Derive();
  Refill();
  SetModified(TRUE);
}

void CDlgPropRefRhino::ShowChoices() {
  CheckDlgButton(IDC_ISC_CHECK, model_.iscCheck ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_BROMS_CHECK, model_.radiusCheck ? BST_CHECKED : BST_UNCHECKED);
  // The buttons of a set have consecutive numbers: a choice of 3 checks 20002 + 3 = 20005, the
  // custom one. A choice outside the set leaves all its buttons clear.
  for (int i = 0; i < 4; ++i) CheckDlgButton(IDC_ISC_100 + i, model_.iscChoice == i ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < 3; ++i)
    CheckDlgButton(IDC_RADIUS_100 + i, model_.radiusChoice == i ? BST_CHECKED : BST_UNCHECKED);
  SetModified(TRUE);
}

void CDlgPropRefRhino::OnIscClicked() {
  model_.ToggleIsc();
  ShowChanged();
}
void CDlgPropRefRhino::OnIsc100() {
  // The argument is the button's position in its set, not a pressure: 0 is 100 Pa, 1 is 150 Pa, 2
  // is 200 Pa.
  model_.ChooseIsc(0);
  ShowChanged();
}
void CDlgPropRefRhino::OnIsc150() {
  model_.ChooseIsc(1);
  ShowChanged();
}
void CDlgPropRefRhino::OnIsc200() {
  model_.ChooseIsc(2);
  ShowChanged();
}
void CDlgPropRefRhino::OnIscEdited() {
  // The raw text goes to the model; the range check waits for DoDataExchange. Writing the edit
  // from its own EN_CHANGE handler would raise EN_CHANGE again, which ShowChoices avoids.
  model_.TypeIsc(GetDlgItemText(IDC_ISC));
  ShowChoices();
}
void CDlgPropRefRhino::OnBromsClicked() {
  model_.ToggleRadius();
  ShowChanged();
}
void CDlgPropRefRhino::OnRadius100() {
  model_.ChooseRadius(0);
  ShowChanged();
}
void CDlgPropRefRhino::OnRadius200() {
  model_.ChooseRadius(1);
  ShowChanged();
}
void CDlgPropRefRhino::OnRadiusEdited() {
  model_.TypeRadius(GetDlgItemText(IDC_RADIUS));
  ShowChoices();
}

void CDlgPropRefRhino::OnReset() {
  // A default-constructed block carries the built-in values. The engine's block and the profile
  // keep theirs until OnOK.
  const RhinoReferences builtIn;
  model_.Set(builtIn.isc, builtIn.radius);
  ShowChanged();
}

void CDlgPropRefRhino::OnDefaults() {
  // Starts from the built-in values, which therefore remain when there is no registry to read.
  RhinoReferences stored;
  if (registry_ != nullptr) ReadProfileFields(*registry_, stored, rhino::kReferenceFields);
  model_.Set(stored.isc, stored.radius);
  ShowChanged();
}

void CDlgPropRefRhino::OnOK() {
  if (block_ != nullptr) {
    // The engine looks at the block's changed flag in OnOptionsApply, so the block has to be
    // written before the sheet applies its options.
    model_.Confirm(block_);
    if (keepAsDefault) {
      if (registry_ != nullptr) {
        RhinoReferences values;
        values.isc = model_.isc;
        values.radius = model_.radius;
        WriteProfileFields(*registry_, values, rhino::kReferenceFields);
      }
      DefaultsStored();
    }
  }
  CKalimoOptionPage::OnOK();
}
