#include "KalimoDlgSettingsDistrib.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "DataExchange.h"
#include "DataSignal.h"
#include "DebugAssert.h"
#include "GraphCurve.h"
#include "GraphDistrib.h"
#include "KalimoDialog.h"
#include "KalimoLib.h"

namespace {

bool Finite(float y0, float y1) { return y0 > -FLT_MAX && y1 < FLT_MAX; }

std::string Key(const DistribSettings& s, const char* word) { return std::string(s.name) + " " + word; }

}  // namespace

CKalimoDlgSettingsDistrib::CKalimoDlgSettingsDistrib(Graph2D* graph, int captionId)
    : CPropertyPage((RegisterCommonDialogs(), IDD_SETTINGS_DISTRIB), static_cast<UINT>(captionId)),
      graph_(graph),
      owned_(std::make_unique<DistribSettings>()) {
  settings_ = owned_.get();
  if (auto* distrib = dynamic_cast<GraphDistrib*>(graph)) {
    kind_ = 1;
    settings_->width = static_cast<int>(distrib->GetWidth());
    settings_->step = static_cast<int>(distrib->GetStep());
    if (const ChannelType* type = ChannelTypeTable::Find(distrib->GetChannelCode())) {
      std::snprintf(settings_->unit, sizeof settings_->unit, "%s", type->unit);
      std::snprintf(settings_->name, sizeof settings_->name, "%s", type->name);
    }
  } else if (graph != nullptr) {
    kind_ = 2;
    int unitId = 0;
    float y0 = 0, y1 = 0;
    graph->GetVerticalScale(unitId, y0, y1);
    const float mean = (y0 + y1) / 2;
    // The range is symmetric around the mean; a negative mean measures it by its size.
    if (Finite(y0, y1) && mean != 0)
      settings_->width = static_cast<int>(100 * ((y1 - y0) / 2) / std::fabs(mean) + 0.5f);
    std::snprintf(settings_->unit, sizeof settings_->unit, "%s", Graph2D::GetUnitName(unitId));
    std::snprintf(settings_->name, sizeof settings_->name, "%s", graph->GetName());
  }
  Start();
}

CKalimoDlgSettingsDistrib::CKalimoDlgSettingsDistrib(DistribSettings* settings, int captionId)
    : CPropertyPage((RegisterCommonDialogs(), IDD_SETTINGS_DISTRIB), static_cast<UINT>(captionId)),
      settings_(settings) {
  Start();
}

void CKalimoDlgSettingsDistrib::Start() {
  if (settings_ == nullptr) return;
  width_ = settings_->width;
  step_ = settings_->step;
}

BOOL CKalimoDlgSettingsDistrib::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetUpDownRange(1062, 1, 1000);
  SetUpDownRange(1065, 1, 32000);
  SetDlgItemText(1061, CommonString(3450).c_str());
  SetDlgItemText(1064, CommonString(3455).c_str());
  SetDlgItemText(1067, CommonString(3458).c_str());
  SetDlgItemText(1900, CommonString(4020).c_str());
  SetDlgItemText(1903, CommonString(4021).c_str());
  SetDlgItemText(1901, CommonString(4022).c_str());
  SetDlgItemText(1068, settings_ != nullptr ? settings_->unit : "");
  std::string title = CommonString(3420);
  if (kind_ == 2) title += " && " + CommonString(3410);
  SetDlgItemText(1060, title.c_str());
  if (settings_ != nullptr && settings_->step == 0) {
    for (int id : {1066, 1067, 1068, 1065}) ShowDlgItem(id, FALSE);
  }
  return TRUE;
}

void CKalimoDlgSettingsDistrib::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, 1900, keepDefault_);
  DDX_Text(pDX, 1063, width_);
  DDV_MinMaxInt(pDX, width_, 1, 1000);
  DDX_Text(pDX, 1066, step_);
}

BOOL CKalimoDlgSettingsDistrib::OnCommand(UINT id, UINT code) {
  if (code == EN_CHANGE && (id == 1063 || id == 1066)) {
    SetModified(TRUE);
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (id == 1903) {
    const bool named = settings_ != nullptr && settings_->name[0] != '\0';
    ASSERT(named);
    if (named) {
      LibRegistry* registry = LibRegistry::GetInstance();
      if (step_ != 0) {
        width_ = registry->GetProfileInt(Key(*settings_, "WidthDistrib").c_str(), 20);
        step_ = registry->GetProfileInt(Key(*settings_, "StepDistrib").c_str(), 2);
      } else {
        width_ = registry->GetProfileInt(Key(*settings_, "WidthPlot").c_str(), 20);
      }
    }
  } else if (id == 1901) {
    width_ = 20;
    if (step_ != 0) step_ = 2;
  } else {
    return FALSE;
  }
  UpdateData(FALSE);
  SetModified(TRUE);
  return TRUE;
}

void CKalimoDlgSettingsDistrib::OnOK() {
  if (settings_ != nullptr) {
    settings_->width = width_;
    settings_->step = step_;
    if (kind_ == 1) {
      static_cast<GraphDistrib*>(graph_)->SetWidthAndStep(static_cast<unsigned>(width_), static_cast<unsigned>(step_),
                                                          TRUE);
    } else if (kind_ == 2) {
      int unitId = 0;
      float y0 = 0, y1 = 0;
      graph_->GetVerticalScale(unitId, y0, y1);
      const float mean = (y0 + y1) / 2;
      if (Finite(y0, y1) && mean != 0) {
        // Measured by the mean's size, so a negative mean still gives lower < upper.
        const float half = std::fabs(mean) * static_cast<float>(width_) / 100;
        const float lower = mean - half, upper = mean + half;
        if (auto* curve = dynamic_cast<GraphCurve*>(graph_)) {
          curve->SetHorizontalScale(settings_->unit, lower, upper);
          curve->SetVerticalScale(settings_->unit, lower, upper);
        } else {
          graph_->SetHorizontalScale(settings_->unit, lower, upper);
          graph_->SetVerticalScale(settings_->unit, lower, upper);
        }
      }
    }
  }
  if (keepDefault_) {
    SaveDefaults();
    keepDefault_ = FALSE;
    CheckDlgButton(1900, BST_UNCHECKED);
  }
}

void CKalimoDlgSettingsDistrib::SaveDefaults() {
  if (settings_ == nullptr || settings_->name[0] == '\0') return;
  LibRegistry* registry = LibRegistry::GetInstance();
  if (step_ != 0) {
    registry->WriteProfileInt(Key(*settings_, "WidthDistrib").c_str(), width_);
    registry->WriteProfileInt(Key(*settings_, "StepDistrib").c_str(), step_);
  } else {
    registry->WriteProfileInt(Key(*settings_, "WidthPlot").c_str(), width_);
  }
}
