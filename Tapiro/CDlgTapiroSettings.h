// The recorder's settings: the buzzer of the intensity calibration (frequency and level) and the
// input gain, and whether the dialog shows at start.
#pragma once

#include "CDialog.h"

class CDlgTapiroSettings : public CDialog {
 public:
  static constexpr UINT kTemplateId = 18000;
  static constexpr int kBuzzerFreq = 18000;
  static constexpr int kBuzzerdB = 18001;
  static constexpr int kInputGain = 18002;
  static constexpr int kNeverShow = 18314;

  CDlgTapiroSettings(int buzzerFreq, int buzzerdB, double inputGain);

  int GetBuzzerFreq() const { return buzzerFreq_; }
  int GetBuzzerdB() const { return buzzerdB_; }
  double GetInputGain() const { return inputGain_; }
  bool GetNeverShow() const { return neverShow_ != 0; }
  void SetNeverShow(bool never) { neverShow_ = never ? 1 : 0; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int buzzerFreq_;
  int buzzerdB_;
  double inputGain_;
  int neverShow_ = 0;
};
