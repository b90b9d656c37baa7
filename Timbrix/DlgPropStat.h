// The statistics page of the option sheets: F0 distribution and scatter plot with their widths,
// the four statistics tables and each of their rows, and the mean spectrum with its frame
// length. Works on its own copy of the settings; OK or Apply writes the page's fields and the
// results page's change flag back, and "Set as defaults" stores them in the profile.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "TimbrixSettings.h"

class CDlgPropStat : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropStat, CKalimoOptionPage)

 public:
  enum { IDD = 18100, kCaption = 2021 };
  // Control ids.
  enum {
    IDC_DISTRIB_GROUP = 18101, IDC_SHOW_DISTRIB = 18102, IDC_PERCENT_DISTRIB = 18103, IDC_DISTRIB_UNIT = 18104,
    IDC_PLOTS_GROUP = 18105, IDC_SHOW_PLOTS = 18106, IDC_PERCENT_PLOTS = 18107, IDC_PLOTS_UNIT = 18108,
    IDC_STAT_GROUP = 18120,
    IDC_STAT_F0 = 18121, IDC_ROWS_F0 = 18122, IDC_INDEX_F0 = 18123,
    IDC_STAT_INT = 18124, IDC_ROWS_INT = 18125, IDC_INDEX_INT = 18126,
    IDC_STAT_OAF = 18127, IDC_ROWS_OAF = 18128, IDC_INDEX_OAF = 18129,
    IDC_STAT_NOISE = 18130, IDC_ROWS_NOISE = 18131, IDC_INDEX_NOISE = 18132,
    IDC_SPECTRUM_GROUP = 18150, IDC_SHOW_SPECTRUM = 18151, IDC_FFT_SIZE = 18152, IDC_FFT_LABEL = 18153,
    IDC_FFT_UNIT = 18154
  };
  using Section = timbrix::StatSection;
  // The drop-down list of a section's rows and its "Show index" box.
  static int RowListId(Section section);
  static int ShowIndexId(Section section);

  // Dynamic creation only: a page without a settings record.
  CDlgPropStat();
  explicit CDlgPropStat(TimbrixSettings* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;

  void OnRowSelected(Section section);
  void OnShowIndex(Section section);
  void OnChanged();
  void OnReset() override;
  void OnDefaults() override;

  const TimbrixPageSettings& GetCopy() const { return copy_; }

  // Exchanged values.
  int showDistribF0 = 1, showPlotsF0 = 1, showStatF0 = 1, showStatInt = 1, showStatOAF = 1, showStatNoise = 1,
      showSpectrum = 1;
  int percentDistribF0 = 10, percentPlotsF0 = 10, meanFFTwinsize = 1024;

 private:
  // The exchanged values from a record, and back into one.
  void Show(const TimbrixPageSettings& values);
  TimbrixPageSettings Chosen() const;

  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
  int updating_ = 0;
};
