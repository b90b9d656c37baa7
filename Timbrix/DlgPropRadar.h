// The radar page of the option sheets: each index's normality, maximum and visibility in a
// report list, edited through the fields under it. Works on its own copy of the settings; OK or
// Apply writes the thirteen indices and the radar's change flag back, and "Set as defaults"
// stores every index's value text in the profile.
#pragma once

#include <string>
#include <vector>

#include "TimbrixSettings.h"

class LibRegistry;

class CDlgPropRadar {
 public:
  enum { IDD = 18050, kCaption = 2022 };
  // One row of the list (18051); the unit entry holds at most 15 characters.
  struct Row {
    std::string name, unit, normality, maximum, show;
  };
  struct Controls {
    std::vector<std::string> columns;  // headings, once filled
    std::vector<Row> rows;
    std::string indexLabel;      // 18052
    std::string normalityLabel;  // 18055
    std::string maximumLabel;    // 18053
    std::string normality;       // 18056
    std::string maximum;         // 18054
    int show = 0;                // 18057
    int keepAsDefault = 0;       // 1900
  };

  CDlgPropRadar();
  explicit CDlgPropRadar(TimbrixSettings* settings);

  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // The list's item-changed notification; only a row gaining the focus selects it.
  void OnItemChanged(int row, bool focused);
  void OnNormalityChanged();
  void OnMaximumChanged();
  void OnShowClicked();
  void OnReset();
  void OnDefaults();
  void OnOK();

  Controls& GetControls() { return controls_; }
  const TimbrixPageSettings& GetCopy() const { return copy_; }
  int GetCurrentRow() const { return currentRow_; }
  BOOL IsModified() const { return modified_; }
  void SetModified(BOOL modified) { modified_ = modified; }
  std::string GetCaption() const;

  int keepAsDefault = 0;

 private:
  bool HasCurrentRow() const;
  void RowEdited();
  static std::string ProfileKey(const char* prefix, int i);

  std::string showText_, setAsDefaultsText_, defaultsText_, resetText_;
  int currentRow_ = -1;
  bool filled_ = false;
  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
  LibRegistry* registry_ = nullptr;
  Controls controls_;
  BOOL modified_ = FALSE;
};
