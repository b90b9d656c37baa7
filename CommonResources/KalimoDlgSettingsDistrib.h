// The distribution page: class width (percent of the mean) and step of a distribution graph, or
// the symmetric range of a scatter plot around its mean, with factory and stored defaults
// ("<name> WidthDistrib", "<name> StepDistrib", "<name> WidthPlot").
#pragma once

#include <memory>

#include "ChannelScale.h"
#include "KalimoOptionPage.h"

class Graph2D;

class CKalimoDlgSettingsDistrib : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CKalimoDlgSettingsDistrib, CKalimoOptionPage)

 public:
  CKalimoDlgSettingsDistrib(Graph2D* graph, int captionId);
  CKalimoDlgSettingsDistrib(DistribSettings* settings, int captionId);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnDefaults() override;
  void OnReset() override;

  int GetWidth() const { return width_; }
  int GetStep() const { return step_; }

 private:
  void Start();
  // The page's width and step in the settings' record.
  DistribSettings Values() const;
  void SaveDefaults();

  int width_ = 0;
  int step_ = 0;
  Graph2D* graph_ = nullptr;
  DistribSettings* settings_ = nullptr;
  int kind_ = 0;  // 0 the caller's settings, 1 a distribution graph, 2 another graph
  std::unique_ptr<DistribSettings> owned_;
};
