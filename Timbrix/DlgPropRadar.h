// The radar page of the option sheets: each index's normality, maximum and visibility in a
// report list, edited through the fields under it. Works on its own copy of the settings; OK or
// Apply writes the thirteen indices and the radar's change flag back, and "Set as defaults"
// stores every index's value text in the profile.
#pragma once

#include <string>

#include "KalimoOptionPage.h"
#include "TimbrixSettings.h"

class CDlgPropRadar : public CKalimoOptionPage {
  DECLARE_RUNTIME_CLASS(CDlgPropRadar, CKalimoOptionPage)

 public:
  enum { IDD = 18050, kCaption = 2022 };
  // Control ids.
  enum {
    IDC_LIST = 18051, IDC_INDEX = 18052, IDC_MAXIMUM_LABEL = 18053, IDC_MAXIMUM = 18054,
    IDC_NORMALITY_LABEL = 18055, IDC_NORMALITY = 18056, IDC_SHOW = 18057
  };
  // The list's columns.
  enum { kColumnName, kColumnUnit, kColumnNormality, kColumnMaximum, kColumnShow };

  // Dynamic creation only: a page without a settings record.
  CDlgPropRadar();
  explicit CDlgPropRadar(TimbrixSettings* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void OnOK() override;

  // The list's row that gained the focus becomes the current row.
  void OnItemChanged();
  void OnNormalityChanged();
  void OnMaximumChanged();
  void OnShowClicked();
  void OnReset() override;
  void OnDefaults() override;

  const TimbrixPageSettings& GetCopy() const { return copy_; }
  int GetCurrentRow() const { return currentRow_; }

 private:
  bool HasCurrentRow() const;
  // The current row's column takes text; the radar is marked changed.
  void EditCurrentRow(int column, const std::string& text);
  void ShowCurrentRow();
  void RefillRows();

  std::string showText_;
  int currentRow_ = -1;
  int updating_ = 0;
  TimbrixPageSettings copy_;
  TimbrixSettings* settings_ = nullptr;
};
