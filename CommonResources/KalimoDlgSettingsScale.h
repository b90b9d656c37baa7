// The scale page: the vertical range of a curve or signal graph (graph mode) or of a stored
// channel scale (record mode), with automatic ends, factory and stored defaults, and the profile
// keys "<name> MaxScale" and "<name> MinScale".
#pragma once

#include <memory>
#include <string>

#include "ChannelScale.h"
#include "KalimoOptionPage.h"

class Graph2D;

class CKalimoDlgSettingsScale : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CKalimoDlgSettingsScale, CKalimoOptionPage)

 public:
  CKalimoDlgSettingsScale(Graph2D* graph, int captionId);
  CKalimoDlgSettingsScale(ChannelScale* scale, int captionId);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnDefaults() override;
  void OnReset() override;

  float GetMinimum() const { return min_; }
  float GetMaximum() const { return max_; }
  std::string FormatValue(float value) const;

 private:
  void Init();
  void UpdateTexts(BOOL set);
  void Refill();
  void OnMaxEdited();
  void OnMinEdited();
  void OnAutoMax();
  void OnAutoMin();
  void SaveDefaults();

  BOOL autoMax_ = FALSE;
  BOOL autoMin_ = FALSE;
  std::string maxText_, minText_;
  float max_ = 0, min_ = 0, defMin_ = 0, defMax_ = 1;
  Graph2D* graph_ = nullptr;
  ChannelScale* scale_ = nullptr;
  ChannelScale copy_;
  std::string unit_;
  BOOL graphMode_ = FALSE;
  std::unique_ptr<ChannelScale> owned_;
};
