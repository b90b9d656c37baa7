// The spectrogram's analysis page (dialog 16500): the window of the sonagram's frames (wide or
// narrow bands, or any window set in ms, in points or by its resolution), the overlap of
// successive frames, the pre-emphasis and the LPC order of the zone spectrum. It edits the
// settings record in place: OK copies the values that changed and raises the analysis flag.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "SonaSettings.h"

class CDlgPageSonaAcoustic : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPageSonaAcoustic, CKalimoOptionPage)

 public:
  enum { IDD = 16500, kCaption = 16095 };
  enum {
    IDC_WIDE = 16503, IDC_NARROW = 16504, IDC_CUSTOM_BAND = 16505, IDC_WINDOW = 16506, IDC_POINTS = 16507,
    IDC_RESOLUTION = 16508, IDC_POINTS_SPIN = 16509, IDC_RESOLUTION_SPIN = 16510, IDC_EMPHASIS = 16512,
    IDC_AUTO_OVERLAP = 16523, IDC_CUSTOM_OVERLAP = 16524, IDC_OVERLAP = 16525, IDC_OVERLAP_GROUP = 16526,
    IDC_LPC_GROUP = 16527, IDC_LPC_ORDER = 16528, IDC_OVERLAP_LABEL = 16529, IDC_FRAME_GROUP = 16530,
    IDC_WINDOW_LABEL = 16531, IDC_POINTS_LABEL = 16532, IDC_RESOLUTION_LABEL = 16533, IDC_LPC_LABEL = 16534
  };
  // Refresh flags: which edit texts are rewritten from the values.
  enum { kWindowText = 1, kOverlapText = 2, kAllTexts = 3 };

  explicit CDlgPageSonaAcoustic(SonaSettings* settings);

  // The derived values (band and overlap choices, points, resolution) from the window and the
  // overlap; the flags say which edit texts are rewritten.
  void Refresh(int flags);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;
  void OnReset() override;
  void OnDefaults() override;

  // Exchanged values.
  int bandChoice = 0;
  unsigned points = 0;
  float resolution = 0;
  int overlapChoice = 0;
  int emphasis = 1;
  std::string overlapText;
  std::string windowText;
  int lpcOrder = 14;
  float windowMs = sona::kWideBandMs;
  float overlapPercent = sona::kAutomaticOverlap;

 private:
  bool Shows(int bit) const { return (pageFlags_ & bit) != 0; }
  float Rate() const;
  void ShowTexts();
  void ShowChanged(int flags);
  void OnWide();
  void OnNarrow();
  void OnWindowEdited();
  void OnPointsSpin();
  void OnResolutionSpin();
  void OnSpinMoved(int id);
  void OnAutoOverlap();
  void OnOverlapEdited();
  void OnLpcEdited();
  void OnEmphasis();

  SonaSettings* settings_;
  int pageFlags_ = 0;
};
