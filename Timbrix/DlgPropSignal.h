// The signal page of the option sheets: which curves the signal page shows and the width of the
// standard analysis zone. It works on its own copy of the settings and writes its fields and
// change flags back to the engine's record on OK or Apply; "Set as defaults" also stores them in
// the profile.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "TimbrixSettings.h"

class CDlgPropSignal : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropSignal, CKalimoOptionPage)

 public:
  enum { IDD = 18010, kCaption = 2020 };
  // Control ids.
  enum {
    IDC_DISPLAY = 18011, IDC_SPEECH = 18012, IDC_F0 = 18013, IDC_INTENSITY = 18014, IDC_AIRFLOW = 18015,
    IDC_ANALYSIS = 18020, IDC_ZONE_LABEL = 18021, IDC_ZONE_SIZE = 18022
  };

  // Dynamic creation only: a page without a settings record.
  CDlgPropSignal();
  explicit CDlgPropSignal(TimbrixSettings* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;

  void OnDisplayChanged();
  void OnZoneSizeChanged();
  void OnReset() override;
  void OnDefaults() override;

  const TimbrixPageSettings& GetCopy() const { return copy_; }
  // The control texts of the page's own controls, in control order.
  enum { kTextCount = 7 };
  const std::string& GetText(int i) const { return texts_[i]; }

  // Exchanged values.
  int displayF0 = 1;
  int displayIntensity = 1;
  int displayOralAirflow = 1;
  int displaySpeech = 1;
  int zoneSize = 1000;

 private:
  // The exchanged values from a record, and back into one.
  void Show(const TimbrixPageSettings& values);
  TimbrixPageSettings Chosen() const;

  std::string texts_[kTextCount];
  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
};
