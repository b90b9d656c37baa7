// The signal page of the option sheets: which curves the signal page shows and the width of the
// standard analysis zone. It works on its own copy of the settings and writes its fields and
// change flags back to the engine's record on OK or Apply; "Set as defaults" also stores them in
// the profile. The controls' contents are kept here so the logic runs without a window.
#pragma once

#include <string>

#include "TimbrixSettings.h"

class LibRegistry;

class CDlgPropSignal {
 public:
  enum { IDD = 18010, kCaption = 2020, kMinZone = 20, kMaxZone = 100000 };
  // What the page's controls show.
  struct Controls {
    int speech = 0;       // 18012
    int f0 = 0;           // 18013
    int intensity = 0;    // 18014
    int oralAirflow = 0;  // 18015
    std::string zoneSize;  // 18022, ms
    int keepAsDefault = 0;  // 1900
  };

  CDlgPropSignal();
  explicit CDlgPropSignal(TimbrixSettings* settings);

  // Fills the controls from the exchanged values, or reads them back with the range check;
  // FALSE when a check failed (the user has been told).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void OnDisplayChanged();
  void OnZoneSizeChanged();
  void OnReset();
  void OnDefaults();
  void OnOK();

  Controls& GetControls() { return controls_; }
  const TimbrixPageSettings& GetCopy() const { return copy_; }
  BOOL IsModified() const { return modified_; }
  void SetModified(BOOL modified) { modified_ = modified; }
  // The caption and the ten control texts, in control order.
  std::string GetCaption() const;
  const std::string& GetText(int i) const { return texts_[i]; }

  // Exchanged values.
  int displayF0 = 1;
  int displayIntensity = 1;
  int keepAsDefault = 0;
  int displayOralAirflow = 1;
  int displaySpeech = 1;
  int zoneSize = 1000;

 private:
  std::string texts_[10];
  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
  LibRegistry* registry_ = nullptr;
  Controls controls_;
  BOOL modified_ = FALSE;
};
