/*
 * Shows the recorder's settings dialog, building its template in code. The constructor takes the
 * starting values, the data exchange moves them to and from the controls with range checks, and
 * the caller reads the results through the getters.
 */
#include "CDlgTapiroSettings.h"

#include "DataExchange.h"
#include "DialogTemplate.h"
#include "ResourceStrings.h"

namespace {

void RegisterTemplate() {
  // The template is registered once; later dialogs find it by its id.
  if (torvi::ui::FindDialogTemplate(CDlgTapiroSettings::kTemplateId)) return;
  using K = DialogControlKind;
  DialogTemplate t;
  t.cx = 200;
  t.cy = 112;
  t.caption = "Recording settings";
  t.controls = {
      {IDC_STATIC, K::GroupBox, 7, 4, 186, 46, "Intensity calibration buzzer", 0},
      {IDC_STATIC, K::Static, 14, 18, 100, 8, "Frequency (Hz):", 0},
      {CDlgTapiroSettings::kBuzzerFreq, K::Edit, 122, 16, 62, 12, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 14, 33, 100, 8, "Level (dB):", 0},
      {CDlgTapiroSettings::kBuzzerdB, K::Edit, 122, 31, 62, 12, "", ES_RIGHT | ES_AUTOHSCROLL},
      {IDC_STATIC, K::Static, 14, 59, 100, 8, "Input gain (dB):", 0},
      {CDlgTapiroSettings::kInputGain, K::Edit, 122, 57, 62, 12, "", ES_RIGHT | ES_AUTOHSCROLL},
      {CDlgTapiroSettings::kNeverShow, K::CheckBox, 14, 76, 170, 10, "", 0},
      {IDOK, K::DefPushButton, 85, 93, 50, 14, "OK", 0},
      {IDCANCEL, K::PushButton, 143, 93, 50, 14, "Cancel", 0},
  };
  torvi::ui::RegisterDialogTemplate(CDlgTapiroSettings::kTemplateId, t);
}

}  // namespace

// The comma expression registers the template before the CDialog constructor receives its id; in
// the body it would come too late.
CDlgTapiroSettings::CDlgTapiroSettings(int buzzerFreq, int buzzerdB, double inputGain)
    : CDialog((RegisterTemplate(), kTemplateId), nullptr),
      buzzerFreq_(buzzerFreq),
      buzzerdB_(buzzerdB),
      inputGain_(inputGain) {}

BOOL CDlgTapiroSettings::OnInitDialog() {
  std::string text;
  // The template leaves this box without a caption, and it stays so if the string cannot be
  // loaded.
  if (torvi::ui::LoadResourceString(129, text)) SetDlgItemText(kNeverShow, text.c_str());
  return CDialog::OnInitDialog();
}

void CDlgTapiroSettings::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kBuzzerFreq, buzzerFreq_);
  // Each range check directly follows its own exchange, because a failed check goes back to the
  // control exchanged last.
  DDV_MinMaxInt(pDX, buzzerFreq_, 50, 5000);
  DDX_Text(pDX, kBuzzerdB, buzzerdB_);
  DDV_MinMaxInt(pDX, buzzerdB_, 50, 100);
  DDX_Text(pDX, kInputGain, inputGain_);
  DDV_MinMaxDouble(pDX, inputGain_, -60.0, 60.0);
  DDX_Check(pDX, kNeverShow, neverShow_);
}
