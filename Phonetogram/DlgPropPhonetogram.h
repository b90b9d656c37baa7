// The phonetogram's settings page (dialog 17010): frequency labels in Hz or as note names, the
// piano under the graph and the length of the trail of latest points. It edits the engine's
// settings block: OK copies the values into it and raises its changed flag when one differs, and
// "Set as defaults" stores them in the program's profile.
#pragma once

#include "KalimoOptionPage.h"
#include "PhonetogramSettings.h"

class CDlgPropPhonetogram : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropPhonetogram, CKalimoOptionPage)

 public:
  enum { IDD = 17010, kCaption = 16509 };
  enum { IDC_DISPLAY = 17011, IDC_HZ = 17012, IDC_NOTES = 17013, IDC_PIANO = 17014, IDC_TRAIL = 17015,
         IDC_TRAIL_LABEL = 17016 };

  // Dynamic creation only: a page without a block.
  CDlgPropPhonetogram();
  explicit CDlgPropPhonetogram(PhonetogramSettings* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;
  void OnDefaults() override;

  // Exchanged values.
  int unit = 1;  // radio index: 0 Hz, 1 note names
  int piano = 1;
  int trail = 7;

 private:
  void Show(const PhonetogramSettings& values);
  void ShowChanged();
  void OnEdited();

  PhonetogramSettings* settings_ = nullptr;
};
