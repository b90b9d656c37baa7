/*
 * Edits a speaker's F0 range and voiced/unvoiced balance and writes them into the caller's
 * PitchParams block. The constructor loads the registers from the profile and the values from the
 * block; the exchange moves values between members and controls and, on a save without failures,
 * stores them in the block. Activating the page derives the checked register and the slider from
 * the members. The radio button, edit and slider handlers then keep the controls in step, sharing
 * notify_ so that one handler's changes do not start another. Register changes stay in memory
 * until OnOK asks whether to write them to the profile.
 */
#include "KalimoDlgSettingsF0detection.h"

#include <cmath>

#include "ChannelScale.h"
#include "DataExchange.h"
#include "KalimoDialog.h"
#include "KalimoDlgPropertySheet.h"
#include "UserMessage.h"

namespace f0detection {

// The comparison has no tolerance: with the built-in registers 75 to 250 gives kMedium, while 75
// to 251 gives kSpecial. Special's own ends are not compared, since it is the answer for whatever
// is left.
int MatchRegister(const F0VoiceRegisters& registers, float lowest, float highest) {
  for (int reg = kLow; reg < kSpecial; ++reg) {
    if (registers.*kRegisters[reg].lowest == lowest && registers.*kRegisters[reg].highest == highest) return reg;
  }
  return kSpecial;
}

// The negated comparisons also refuse NaN, which compares false with everything, so the later
// tests work on real numbers. The order decides which message wins: 20 to 5000 is refused for its
// lowest end (4502, bound 30), 50 to 5000 for its highest (4503, bound 3000), and 100 to 100 for
// not being a range (4501).
RangeRefusal CheckRegisterRange(float lowest, float highest) {
  if (!(lowest >= kLowestF0)) return {4502, true, kLowestF0};
  if (!(highest >= kLowestF0)) return {4502, false, kLowestF0};
  if (lowest > kHighestF0) return {4503, true, kHighestF0};
  if (highest > kHighestF0) return {4503, false, kHighestF0};
  if (!(lowest < highest)) return {4501, false, 0};
  return {};
}

// The two weights are kept adding up to one: a balance of 0.25 stores 0.25 and 0.75. The fields
// are written in any case; the copy taken first serves only to report a difference.
bool StoreF0Range(PitchParams& block, float lowest, float highest, float voicedUnvoiced) {
  const PitchParams before = block;
  block.f0Min = lowest;
  block.f0Max = highest;
  block.zcrWeight = voicedUnvoiced;
  block.energyWeight = 1.0f - voicedUnvoiced;
  return before.f0Min != block.f0Min || before.f0Max != block.f0Max || before.zcrWeight != block.zcrWeight ||
         before.energyWeight != block.energyWeight;
}

// Example: 0.35f times 100 is about 34.9999994, which the small addition lifts over 35 before the
// floor, while 0.357 still gives 35.
int SliderPosition(float voicedUnvoiced) {
  // Typed text may read as anything (NaN, 1e30): kept to the slider's range before the cast.
  if (!(voicedUnvoiced > 0.0f)) return 0;
  if (voicedUnvoiced >= 1.0f) return 100;
  // 0.35 is stored just below itself; its slider position is 35 all the same.
  return static_cast<int>(std::floor(static_cast<double>(voicedUnvoiced) * 100.0 + 1e-4));
}

}  // namespace f0detection

namespace {

using namespace f0detection;

// The resource's message with its two "%s" filled in order.
std::string FillTwo(std::string text, const std::string& first, const std::string& second) {
  std::size_t at = text.find("%s");
  if (at != std::string::npos) {
    text.replace(at, 2, first);
    // The second search starts behind the inserted text, so a "%s" inside the first value is not
    // taken for the second placeholder.
    at = text.find("%s", at + first.size());
    if (at != std::string::npos) text.replace(at, 2, second);
  }
  return text;
}

bool AskYes(UINT messageId) {
  return torvi::ShowUserMessage(CommonString(messageId), "", torvi::MB_YESNO | torvi::MB_ICONQUESTION) == torvi::IDYES;
}

}  // namespace

CKalimoDlgSettingsF0detection::CKalimoDlgSettingsF0detection()
    : CKalimoDlgSettingsF0detection(nullptr, nullptr, nullptr) {}

CKalimoDlgSettingsF0detection::CKalimoDlgSettingsF0detection(PitchParams* block, int* changed, int* shown)
    : CKalimoOptionPage(IDD, kCaption), block_(block), changed_(changed), shown_(shown) {
  // A register missing from the profile is written there with its built-in ends.
  if (registry_ != nullptr) ReadProfileFields(*registry_, registers_, kRegisterFields);
  // Without a block the members keep their initial 50, 500 and 0.5.
  if (block_ != nullptr) {
    lowest = block_->f0Min;
    highest = block_->f0Max;
    voicedUnvoiced = block_->zcrWeight;
  }
  notify_ = true;
}

void CKalimoDlgSettingsF0detection::ShowTexts() {
  struct Text {
    int control;
    UINT string;
    const char* after;
  };
  static const Text texts[] = {
      {IDC_RANGE, 2528, ""},        {IDC_HIGHEST_LABEL, 2521, "(Hz)"}, {IDC_LOWEST_LABEL, 2520, "(Hz)"},
      {IDC_LOW, 2522, ""},          {IDC_MEDIUM, 2523, ""},            {IDC_HIGH, 2524, ""},
      {IDC_VERY_HIGH, 2525, ""},    {IDC_SPECIAL, 4031, ""},           {IDC_VOICING, 2530, ""},
      {IDC_VOICED_LABEL, 2531, ""}, {IDC_UNVOICED_LABEL, 2532, ""},    {IDC_KEEP_DEFAULT, 4020, ""},
      {IDC_DEFAULTS, 4021, ""},     {IDC_RESET, 4022, ""},
  };
  for (const Text& t : texts) SetDlgItemText(t.control, (CommonString(t.string) + t.after).c_str());
  SetDlgItemText(IDC_CUSTOM, "");
}

void CKalimoDlgSettingsF0detection::DoDataExchange(CDataExchange* pDX) {
  // The texts go in when the controls are filled: emptying "Custom" after every validation would
  // leave "Special" checked without it.
  if (!pDX->m_bSaveAndValidate) ShowTexts();
  DDX_Text(pDX, IDC_HIGHEST, highest);
  DDV_MinMaxFloat(pDX, highest, kLowestF0, kHighestF0);
  DDX_Text(pDX, IDC_LOWEST, lowest);
  DDV_MinMaxFloat(pDX, lowest, kLowestF0, kHighestF0);
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  DDX_Text(pDX, IDC_VOICED_EDIT, voicedUnvoiced);
  DDV_MinMaxFloat(pDX, voicedUnvoiced, 0.0f, 1.0f);
  // Names the lowest edit as the control for the next check, because the exchange last touched the
  // balance edit and the order of the two ends concerns neither.
  pDX->PrepareEditCtrl(IDC_LOWEST);
  DDV_FloatLess(pDX, lowest, highest, 4501);
  if (!pDX->m_bSaveAndValidate || pDX->Failed() || block_ == nullptr) return;
  // The flag is only raised here, so its owner has to clear it. An unchanged save leaves it as it
  // was.
  if (StoreF0Range(*block_, lowest, highest, voicedUnvoiced) && changed_ != nullptr) *changed_ = 1;
}

// An index that belongs to no register, such as -1, unchecks all five buttons.
void CKalimoDlgSettingsF0detection::CheckRegister(int reg) {
  for (int r = kLow; r < kRegisterCount; ++r)
    CheckDlgButton(kRegisters[r].radio, r == reg ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CKalimoDlgSettingsF0detection::OnSetActive() {
  notify_ = false;
  if (shown_ != nullptr) *shown_ = 1;
  CheckRegister(-1);
  // The register is not remembered between visits but found again from the range, so a range typed
  // to equal Low's ends comes back as Low.
  const int reg = MatchRegister(registers_, lowest, highest);
  CheckRegister(reg);
  if (reg == kSpecial) SetDlgItemText(IDC_CUSTOM, CommonString(4030).c_str());
  SetTrackbarRange(IDC_SLIDER, 0, 100);
  SetTrackbarTicFreq(IDC_SLIDER, 10);
  SetTrackbarPos(IDC_SLIDER, SliderPosition(voicedUnvoiced));
  notify_ = true;
  return CKalimoOptionPage::OnSetActive();
}

// The radio buttons are looked up in kRegisters first, as they share one handler that needs the
// index. A notice matching neither the buttons nor the table goes to the base class.
BOOL CKalimoDlgSettingsF0detection::OnCommand(UINT id, UINT code) {
  const int control = static_cast<int>(id);
  for (int reg = kLow; reg < kRegisterCount; ++reg) {
    if (control != kRegisters[reg].radio || code != BN_CLICKED) continue;
    OnRegisterClicked(reg);
    return TRUE;
  }
  static const Command<CKalimoDlgSettingsF0detection> commands[] = {
      {IDC_LOWEST, EN_CHANGE, &CKalimoDlgSettingsF0detection::OnRangeEdited},
      {IDC_HIGHEST, EN_CHANGE, &CKalimoDlgSettingsF0detection::OnRangeEdited},
      {IDC_TO_REGISTER, BN_CLICKED, &CKalimoDlgSettingsF0detection::OnToRegister},
      {IDC_VOICED_EDIT, EN_CHANGE, &CKalimoDlgSettingsF0detection::OnVoicedEdited},
      {IDC_SLIDER, TBN_SCROLL, &CKalimoDlgSettingsF0detection::OnSliderMoved},
  };
  return RunCommand(this, commands, id, code) || CKalimoOptionPage::OnCommand(id, code);
}

// Notices are off while the edits are filled, since their EN_CHANGE would reach OnRangeEdited and
// move the check mark from this register to Special.
void CKalimoDlgSettingsF0detection::OnRegisterClicked(int reg) {
  if (!notify_) return;
  notify_ = false;
  SetDlgItemText(IDC_LOWEST, FormatScaleValue(registers_.*kRegisters[reg].lowest, 0).c_str());
  SetDlgItemText(IDC_HIGHEST, FormatScaleValue(registers_.*kRegisters[reg].highest, 0).c_str());
  SetDlgItemText(IDC_CUSTOM, "");
  notify_ = true;
}

void CKalimoDlgSettingsF0detection::OnRangeEdited() {
  if (!notify_) return;
  notify_ = false;
  CheckRegister(kSpecial);
  SetDlgItemText(IDC_CUSTOM, CommonString(4030).c_str());
  notify_ = true;
}

// Reads the edits directly, because the members hold the values of the last exchange and may lag
// behind what is typed.
void CKalimoDlgSettingsF0detection::OnToRegister() {
  if (!notify_) return;
  const float typedLowest = ParseScaleValue(GetDlgItemText(IDC_LOWEST));
  const float typedHighest = ParseScaleValue(GetDlgItemText(IDC_HIGHEST));
  const RangeRefusal refusal = CheckRegisterRange(typedLowest, typedHighest);
  if (refusal.messageId == 4501) {
    torvi::ui::ShowValidationMessage(CommonString(4501));
    return;
  }
  // The message is filled with the label of the offending end and the bound it crossed: a lowest
  // end of 20 names string 2520 with "(Hz)" and 30.
  if (refusal.messageId != 0) {
    const std::string end = CommonString(refusal.lowestEnd ? 2520 : 2521) + "(Hz)";
    torvi::ui::ShowValidationMessage(FillTwo(CommonString(refusal.messageId), end, std::to_string(refusal.bound)));
    return;
  }
  // Special is the fallback when none of the first four buttons is checked.
  int reg = kSpecial;
  for (int r = kLow; r < kSpecial && reg == kSpecial; ++r)
    if (IsDlgButtonChecked(kRegisters[r].radio) == BST_CHECKED) reg = r;
  registers_.*kRegisters[reg].lowest = typedLowest;
  registers_.*kRegisters[reg].highest = typedHighest;
  // Marks the registers for the question in OnOK; the profile is not touched here.
  presetsChanged_ = 1;
}

void CKalimoDlgSettingsF0detection::OnReset() {
  if (!notify_) return;
  notify_ = false;
  CheckRegister(kSpecial);
  SetDlgItemText(IDC_LOWEST, "50");
  SetDlgItemText(IDC_HIGHEST, "500");
  // The balance is set with the notices on, so that the slider follows.
  notify_ = true;
  SetDlgItemText(IDC_VOICED_EDIT, "0.5");
  // The question concerns the registers alone: after a No they stay as they are, while the range
  // and balance edits have already been reset.
  if (!AskYes(4511)) return;
  registers_ = F0VoiceRegisters();
  presetsChanged_ = 1;
}

// Edit and slider follow each other, so each handler turns the notices off while it sets the
// other. Otherwise moving the slider to 35 for a typed 0.357 could write 0.35 back over the user's
// text.
void CKalimoDlgSettingsF0detection::OnVoicedEdited() {
  if (!notify_) return;
  notify_ = false;
  SetTrackbarPos(IDC_SLIDER, SliderPosition(ParseScaleValue(GetDlgItemText(IDC_VOICED_EDIT))));
  notify_ = true;
}

void CKalimoDlgSettingsF0detection::OnSliderMoved() {
  if (!notify_) return;
  notify_ = false;
  SetDlgItemText(IDC_VOICED_EDIT, FormatScaleValue(static_cast<float>(GetTrackbarPos(IDC_SLIDER)) / 100.0f, 2).c_str());
  notify_ = true;
}

void CKalimoDlgSettingsF0detection::OnOK() {
  if (keepAsDefault && registry_ != nullptr) {
    F0PageDefaults stored;
    stored.lowest = lowest;
    stored.highest = highest;
    stored.threshold = voicedUnvoiced;
    WriteProfileFields(*registry_, stored, kDefaultFields);
  }
  // Asked once per change: a later Apply or OK does not ask again for registers already saved.
  if (presetsChanged_ && AskYes(4510)) {
    // A Yes clears the flag even without a registry. A No leaves it set, so the next OK asks
    // again.
    if (registry_ != nullptr) WriteProfileFields(*registry_, registers_, kRegisterFields);
    presetsChanged_ = 0;
  }
  CKalimoOptionPage::OnOK();
}
