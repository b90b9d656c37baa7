// The F0 detection page (dialog 211), kept with the common dialogs but used by the prosody
// program: the speaker's F0 range, typed or taken from one of five voice registers that the
// profile keeps, and the detector's voiced/unvoiced balance, on the engine's PitchParams block.
#pragma once

#include <string>

#include "DspPitchParams.h"
#include "KalimoDialog.h"
#include "KalimoOptionPage.h"
#include "LibProfileRecord.h"

// The page's five voice registers: lowest and highest F0 (Hz) each. Not the F0 register dialog's
// registers nor the recorders' hardware ranges.
struct F0VoiceRegisters {
  float lowMin = 50, lowMax = 125;
  float mediumMin = 75, mediumMax = 250;
  float highMin = 100, highMax = 500;
  float singingMin = 200, singingMax = 1000;
  float specialMin = 50, specialMax = 500;
};

// What "Set as defaults" stores; the program never reads these back.
struct F0PageDefaults {
  float lowest = 50;
  float highest = 500;
  float threshold = 0.5f;
};

namespace f0detection {

// The F0 range a register or the page accepts (Hz).
constexpr int kLowestF0 = 30;
constexpr int kHighestF0 = 3000;

enum Register { kLow, kMedium, kHigh, kVeryHigh, kSpecial, kRegisterCount };
struct RegisterEnds {
  int radio;
  float F0VoiceRegisters::*lowest;
  float F0VoiceRegisters::*highest;
};
inline constexpr RegisterEnds kRegisters[kRegisterCount] = {
    {1121, &F0VoiceRegisters::lowMin, &F0VoiceRegisters::lowMax},
    {1122, &F0VoiceRegisters::mediumMin, &F0VoiceRegisters::mediumMax},
    {1123, &F0VoiceRegisters::highMin, &F0VoiceRegisters::highMax},
    {1124, &F0VoiceRegisters::singingMin, &F0VoiceRegisters::singingMax},
    {1125, &F0VoiceRegisters::specialMin, &F0VoiceRegisters::specialMax},
};

using RegisterField = LibProfileField<F0VoiceRegisters>;
inline constexpr RegisterField kRegisterFields[] = {
    ProfileReal("Pitch MinFoLowPitch", &F0VoiceRegisters::lowMin, kLowestF0, kHighestF0),
    ProfileReal("Pitch MaxFoLowPitch", &F0VoiceRegisters::lowMax, kLowestF0, kHighestF0),
    ProfileReal("Pitch MinFoMediumPitch", &F0VoiceRegisters::mediumMin, kLowestF0, kHighestF0),
    ProfileReal("Pitch MaxFoMediumPitch", &F0VoiceRegisters::mediumMax, kLowestF0, kHighestF0),
    ProfileReal("Pitch MinFoHighPitch", &F0VoiceRegisters::highMin, kLowestF0, kHighestF0),
    ProfileReal("Pitch MaxFoHighPitch", &F0VoiceRegisters::highMax, kLowestF0, kHighestF0),
    ProfileReal("Pitch MinFoSingingPitch", &F0VoiceRegisters::singingMin, kLowestF0, kHighestF0),
    ProfileReal("Pitch MaxFoSingingPitch", &F0VoiceRegisters::singingMax, kLowestF0, kHighestF0),
    ProfileReal("Pitch MinFoSpecialPitch", &F0VoiceRegisters::specialMin, kLowestF0, kHighestF0),
    ProfileReal("Pitch MaxFoSpecialPitch", &F0VoiceRegisters::specialMax, kLowestF0, kHighestF0),
};
inline constexpr LibProfileField<F0PageDefaults> kDefaultFields[] = {
    ProfileReal("Pitch Lowest", &F0PageDefaults::lowest, kLowestF0, kHighestF0),
    ProfileReal("Pitch Highest", &F0PageDefaults::highest, kLowestF0, kHighestF0),
    ProfileReal("Pitch Threshold", &F0PageDefaults::threshold, 0, 1),
};

// The first of Low, Medium, High and Very High whose ends equal the range exactly; else Special.
int MatchRegister(const F0VoiceRegisters& registers, float lowest, float highest);

// Why a typed range may not become a register: the message (0 when it may), and for messages
// 4502 and 4503 which end and the bound it crossed.
struct RangeRefusal {
  UINT messageId = 0;
  bool lowestEnd = false;
  int bound = 0;
};
RangeRefusal CheckRegisterRange(float lowest, float highest);

// The block takes the page's range and balance (the energy weight the rest of the balance);
// true when one of its fields changed.
bool StoreF0Range(PitchParams& block, float lowest, float highest, float voicedUnvoiced);

// The slider position of a balance: hundredths, truncated as the value reads in decimals, within
// 0 to 100.
int SliderPosition(float voicedUnvoiced);

}  // namespace f0detection

class CKalimoDlgSettingsF0detection : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CKalimoDlgSettingsF0detection, CKalimoOptionPage)

 public:
  enum { IDD = IDD_SETTINGS_F0, kCaption = 2011 };
  enum {
    IDC_LOWEST_LABEL = 1050, IDC_HIGHEST_LABEL = 1051, IDC_LOWEST = 1052, IDC_HIGHEST = 1053,
    IDC_RANGE = 1120, IDC_LOW = 1121, IDC_MEDIUM = 1122, IDC_HIGH = 1123, IDC_VERY_HIGH = 1124, IDC_SPECIAL = 1125,
    IDC_VOICING = 1130, IDC_VOICED_EDIT = 1131, IDC_UNVOICED_LABEL = 1132, IDC_VOICED_LABEL = 1133, IDC_SLIDER = 1134,
    IDC_TO_REGISTER = 1910, IDC_CUSTOM = 1911
  };

  // Dynamic creation only: a page without a block.
  CKalimoDlgSettingsF0detection();
  // The block and the engine's "F0 settings changed" and "F0 page shown" flags (each may be null).
  CKalimoDlgSettingsF0detection(PitchParams* block, int* changed, int* shown);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;

  const F0VoiceRegisters& GetRegisters() const { return registers_; }

  // Exchanged values.
  float lowest = 50;
  float highest = 500;
  float voicedUnvoiced = 0.5f;

 private:
  void ShowTexts();
  void OnRegisterClicked(int reg);
  void OnRangeEdited();
  void OnToRegister();
  void OnVoicedEdited();
  void OnSliderMoved();
  void CheckRegister(int reg);

  PitchParams* block_ = nullptr;
  int* changed_ = nullptr;
  int* shown_ = nullptr;
  F0VoiceRegisters registers_;
  int presetsChanged_ = 0;
  // Cleared while the handlers change controls themselves, so those changes run no handler.
  bool notify_ = true;
};
