// The statistics page of the option sheets: F0 distribution and scatter plot with their widths,
// the four statistics tables and each of their rows, and the mean spectrum with its frame
// length. Works on its own copy of the settings; OK or Apply writes the page's fields and the
// results page's change flag back, and "Set as defaults" stores them in the profile.
#pragma once

#include <string>
#include <vector>

#include "TimbrixSettings.h"

class LibRegistry;

class CDlgPropStat {
 public:
  enum { IDD = 18100, kCaption = 2021 };
  using Section = timbrix::StatSection;
  // A drop-down list of a section's rows with its "Show index" box.
  struct RowList {
    std::vector<std::string> items;
    int selection = -1;  // none
    int showIndex = 0;
  };
  struct Controls {
    int showDistribF0 = 0, showPlotsF0 = 0, showStatF0 = 0, showStatInt = 0, showStatOAF = 0, showStatNoise = 0,
        showSpectrum = 0;
    std::string percentDistribF0, percentPlotsF0, meanFFTwinsize;
    int keepAsDefault = 0;
    RowList lists[4];  // by section: F0, intensity, airflow, noise
    RowList& List(Section s) { return lists[static_cast<int>(s)]; }
  };

  CDlgPropStat();
  explicit CDlgPropStat(TimbrixSettings* settings);

  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void OnRowSelected(Section section);
  void OnShowIndex(Section section);
  void OnChanged();
  void OnReset();
  void OnDefaults();
  void OnOK();

  Controls& GetControls() { return controls_; }
  const TimbrixPageSettings& GetCopy() const { return copy_; }
  BOOL IsModified() const { return modified_; }
  void SetModified(BOOL modified) { modified_ = modified; }
  std::string GetCaption() const;

  int showDistribF0 = 1, showPlotsF0 = 1, showStatF0 = 1, showStatInt = 1, showStatOAF = 1, showStatNoise = 1,
      showSpectrum = 1;
  int percentDistribF0 = 10, percentPlotsF0 = 10, meanFFTwinsize = 1024;
  int keepAsDefault = 0;

 private:
  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
  int updating_ = 0;
  LibRegistry* registry_ = nullptr;
  Controls controls_;
  BOOL modified_ = FALSE;
};
