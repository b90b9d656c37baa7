// The pause settings page (dialog 17000) of the prosody program: minimum pause and signal
// lengths, analysis frame and overlap, automatic or fixed threshold. It works on its own copies of
// the engine's pause settings; OK writes the values that changed into the block and raises its
// changed flag, and "Set as defaults" stores them in the profile where the engine reads them.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "ProsodySettings.h"

class CDlgPropPause : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropPause, CKalimoOptionPage)

 public:
  enum { IDD = 17000, kCaption = 16500 };
  enum {
    IDC_DURATIONS = 17010, IDC_MIN_PAUSE_LABEL = 17012, IDC_MIN_SIGNAL_LABEL = 17014, IDC_MIN_PAUSE = 17016,
    IDC_MIN_SIGNAL = 17018,
    IDC_ANALYSIS = 17030, IDC_FRAME_LABEL = 17032, IDC_FRAME = 17034, IDC_OVERLAP_LABEL = 17036, IDC_OVERLAP = 17038,
    IDC_OVERLAP_ON = 17040,
    IDC_METHOD = 17050, IDC_THRESHOLD_LABEL = 17052, IDC_AUTOMATIC = 17054, IDC_THRESHOLD = 17056
  };

  // Dynamic creation only: a page without a block.
  CDlgPropPause();
  // sampleRate: the rate of the speech the pauses are detected on (0 without a recording), so
  // that a frame or a hop shorter than one sample is refused.
  explicit CDlgPropPause(PauseSettings* settings, int sampleRate = 0);

  // The overlap box from the overlap; withText: the threshold text from the mode and threshold.
  void RefreshControls(int withText);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;
  void OnDefaults() override;
  void SaveDefaults();

  // Exchanged values.
  float integrationTime = 10;
  float minPause = 200;
  float minSignal = 50;
  float threshold = 0.4f;
  float overlap = 0;
  int automaticDetection = 1;
  int overlapOn = 0;
  std::string thresholdText;

 private:
  void ShowTexts();
  void OnLengthsEdited();
  void OnOverlapEdited();
  void OnOverlapClicked();
  void OnAutomaticClicked();
  void OnThresholdEdited();
  // The members in the controls again; the sheet's Apply becomes active.
  void ShowChanged();
  void Show(const PauseSettings& values);
  PauseSettings Chosen() const;

  PauseSettings* settings_ = nullptr;
  int sampleRate_ = 0;
  float rememberedOverlap_ = 50;
  float initialThreshold_ = 0.4f;
};
