// The spectrogram's display page (dialog 16501): the highest frequency the sonagram and the
// spectrum show (half, a quarter or an eighth of the rate, or any frequency up to half the rate),
// grey or colour shades and their count. It edits the settings record in place: OK copies the
// values that changed and raises the display flag.
#pragma once

#include "KalimoOptionPage.h"
#include "SonaSettings.h"

class CDlgPageSonaDisplay : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPageSonaDisplay, CKalimoOptionPage)

 public:
  enum { IDD = 16501, kCaption = 16096 };
  enum {
    IDC_ZOOM_HALF = 16513, IDC_ZOOM_QUARTER = 16514, IDC_ZOOM_EIGHTH = 16516, IDC_ZOOM_CUSTOM = 16517,
    IDC_HIGHEST = 16518, IDC_GREY = 16520, IDC_COLOURS = 16521, IDC_SHADE_COUNT = 16522, IDC_SHADES_GROUP = 16527,
    IDC_SHADE_COUNT_LABEL = 16528, IDC_ZOOM_GROUP = 16534, IDC_HIGHEST_LABEL = 16535
  };

  explicit CDlgPageSonaDisplay(SonaSettings* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;
  void OnDefaults() override;

  // Exchanged values.
  int colorCount = 12;
  int highestHz = 0;
  int zoomChoice = 0;
  int colorType = 0;

 private:
  bool Shows(int bit) const { return (pageFlags_ & bit) != 0; }
  float Rate() const;
  void ShowChanged();
  void OnZoom(int choice);
  void OnZoomHalf() { OnZoom(0); }
  void OnZoomQuarter() { OnZoom(1); }
  void OnZoomEighth() { OnZoom(2); }
  void OnHighestEdited();
  void OnGrey();
  void OnColours();
  void OnShadeCountEdited();

  SonaSettings* settings_;
  int pageFlags_ = 0;
};
