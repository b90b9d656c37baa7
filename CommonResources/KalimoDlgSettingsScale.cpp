/*
 * Edits the lower and upper end of a vertical scale, belonging either to a graph or to a stored
 * channel record. Both constructors take a snapshot in copy_, from which Init sets the working
 * ends, texts and automatic flags. Handlers change an end and its flag, let UpdateTexts bring the
 * text in line and then call Refill to show the result. In record mode an automatic end is held as
 * plus or minus FLT_MAX with an empty text; in graph mode it is the graph's default value. The
 * graph or record receives the ends in OnOK.
 */
#include "KalimoDlgSettingsScale.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataExchange.h"
#include "Graph2D.h"
#include "KalimoDialog.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoLib.h"
#include "TextCopy.h"

CKalimoDlgSettingsScale::CKalimoDlgSettingsScale(Graph2D* graph, int captionId)
    : CKalimoOptionPage(IDD_SETTINGS_SCALE, static_cast<UINT>(captionId)),
      graph_(graph),
      graphMode_(TRUE),
      owned_(std::make_unique<ChannelScale>()) {
  // Set in the body because scale_ is declared before owned_ and would be initialised before it in
  // the list. Pointing it at an owned record lets both modes share the code that follows.
  scale_ = owned_.get();
  if (graph != nullptr) {
    int unitId = 0;
    graph->GetVerticalScale(unitId, scale_->min, scale_->max);
    graph->GetVerticalDefault(scale_->defaultMin, scale_->defaultMax);
    graph->GetVerticalLimits(scale_->physicalMin, scale_->physicalMax);
    torvi::CopyText(scale_->unit, Graph2D::GetUnitName(unitId));
    torvi::CopyText(scale_->name, graph->GetName());
  }
  copy_ = *scale_;
  Init();
}

// The record stays the caller's and must outlive the page, as OnOK writes into it. graphMode_
// keeps its FALSE.
CKalimoDlgSettingsScale::CKalimoDlgSettingsScale(ChannelScale* scale, int captionId)
    : CKalimoOptionPage(IDD_SETTINGS_SCALE, static_cast<UINT>(captionId)), scale_(scale) {
  if (scale != nullptr) copy_ = *scale;
  Init();
}

void CKalimoDlgSettingsScale::Init() {
  unit_ = copy_.unit;
  defMin_ = copy_.defaultMin;
  defMax_ = copy_.defaultMax;
  min_ = copy_.min;
  max_ = copy_.max;
  // An end counts as automatic when it equals its default exactly: with defaults 0 and 100 and a
  // current scale of 0 to 80, the minimum is automatic and the maximum is not.
  autoMin_ = defMin_ == min_;
  autoMax_ = defMax_ == max_;
  UpdateTexts(TRUE);
}

std::string CKalimoDlgSettingsScale::FormatValue(float value) const {
  if (unit_ == "Hz") return FormatScaleValue(value, 2);
  if (unit_ == "dB") return FormatScaleValue(value, 1);
  return FormatScaleValue(value, 3);
}

// With set FALSE a finite end keeps its text, so a half-typed "1." is not reformatted under the
// user's hands. An infinite end is emptied and made automatic whatever set says.
void CKalimoDlgSettingsScale::UpdateTexts(BOOL set) {
  if (min_ <= -FLT_MAX) {
    minText_.clear();
    autoMin_ = TRUE;
  } else if (set) {
    minText_ = FormatValue(min_);
  }
  if (max_ >= FLT_MAX) {
    maxText_.clear();
    autoMax_ = TRUE;
  } else if (set) {
    maxText_ = FormatValue(max_);
  }
}

BOOL CKalimoDlgSettingsScale::OnInitDialog() {
  CKalimoOptionPage::OnInitDialog();
  SetDlgItemText(1058, CommonString(3410).c_str());
  SetDlgItemText(1059, CommonString(3430).c_str());
  SetDlgItemText(1029, CommonString(3440).c_str());
  SetDlgItemText(1050, unit_.empty() ? "Min" : ("Min (" + unit_ + ")").c_str());
  SetDlgItemText(1051, unit_.empty() ? "Max" : ("Max (" + unit_ + ")").c_str());
  const std::string unitSuffix = unit_.empty() ? "" : " " + unit_;
  // A graph's automatic end has a known value to show, its default; a record's has none, so only
  // the unit appears.
  SetDlgItemText(1054, graphMode_ ? (FormatValue(defMin_) + unitSuffix).c_str() : unit_.c_str());
  SetDlgItemText(1055, graphMode_ ? (FormatValue(defMax_) + unitSuffix).c_str() : unit_.c_str());
  return TRUE;
}

void CKalimoDlgSettingsScale::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_KEEP_DEFAULT, keepAsDefault);
  DDX_Check(pDX, 1056, autoMin_);
  DDX_Check(pDX, 1057, autoMax_);
  // An edit that already shows the text keeps its cursor while the user types.
  if (pDX->m_bSaveAndValidate || GetDlgItemText(1052) != minText_) DDX_Text(pDX, 1052, minText_);
  if (pDX->m_bSaveAndValidate || GetDlgItemText(1053) != maxText_) DDX_Text(pDX, 1053, maxText_);
  if (!pDX->m_bSaveAndValidate) return;
  pDX->PrepareEditCtrl(1052);
  // The exchange carries only the texts; the numbers checked here were parsed by the edit
  // handlers. Each PrepareEditCtrl names the edit that the check after it concerns.
  DDV_FloatLess(pDX, min_, max_, 4501);
  pDX->PrepareEditCtrl(1053);
  // An automatic maximum skips the physical limit, since FLT_MAX would exceed any ordinary one.
  if (!autoMax_) DDV_FloatLessEqual(pDX, max_, copy_.physicalMax, 4504);
  pDX->PrepareEditCtrl(1052);
  if (!autoMin_) DDV_FloatLessEqual(pDX, copy_.physicalMin, min_, 4504);
}

void CKalimoDlgSettingsScale::Refill() {
  CKalimoOptionPage::Refill();
  SetModified(TRUE);
}

BOOL CKalimoDlgSettingsScale::OnCommand(UINT id, UINT code) {
  if (code == EN_CHANGE && id == 1053) OnMaxEdited();
  else if (code == EN_CHANGE && id == 1052) OnMinEdited();
  else if (code == BN_CLICKED && id == 1057) OnAutoMax();
  else if (code == BN_CLICKED && id == 1056) OnAutoMin();
  else return CKalimoOptionPage::OnCommand(id, code);
  return TRUE;
}

void CKalimoDlgSettingsScale::OnMaxEdited() {
  maxText_ = GetDlgItemText(1053);
  // Emptying the edit asks for an automatic end: FLT_MAX makes UpdateTexts set autoMax_ again
  // right after it is cleared below.
  max_ = maxText_.empty() ? FLT_MAX : ParseScaleValue(maxText_);
  autoMax_ = FALSE;
  UpdateTexts(FALSE);
  Refill();
}

void CKalimoDlgSettingsScale::OnMinEdited() {
  minText_ = GetDlgItemText(1052);
  min_ = minText_.empty() ? -FLT_MAX : ParseScaleValue(minText_);
  autoMin_ = FALSE;
  UpdateTexts(FALSE);
  Refill();
}

void CKalimoDlgSettingsScale::OnAutoMax() {
  if (autoMax_) {
    autoMax_ = FALSE;
    // A record's automatic end is FLT_MAX, which UpdateTexts would turn straight back to
    // automatic, so a number is needed to start from. A graph already has its default in max_ and
    // keeps it.
    if (!graphMode_) max_ = copy_.physicalMax;
  } else {
    autoMax_ = TRUE;
    max_ = graphMode_ ? defMax_ : FLT_MAX;
  }
  UpdateTexts(TRUE);
  Refill();
}

void CKalimoDlgSettingsScale::OnAutoMin() {
  if (autoMin_) {
    autoMin_ = FALSE;
    if (!graphMode_) min_ = copy_.physicalMin;
  } else {
    autoMin_ = TRUE;
    min_ = graphMode_ ? defMin_ : -FLT_MAX;
  }
  UpdateTexts(TRUE);
  Refill();
}

void CKalimoDlgSettingsScale::OnDefaults() {
  if (scale_ != nullptr && copy_.name[0] != '\0') {
    max_ = ParseScaleEnd(registry_->GetProfileString(ScaleKey(copy_.name, true).c_str(), kAutoScaleText),
                         graphMode_ ? defMax_ : FLT_MAX);
    min_ = ParseScaleEnd(registry_->GetProfileString(ScaleKey(copy_.name, false).c_str(), kAutoScaleText),
                         graphMode_ ? defMin_ : -FLT_MAX);
    // In record mode an infinite end may differ from the default and clear its flag here;
    // UpdateTexts then sets it again.
    autoMin_ = defMin_ == min_;
    autoMax_ = defMax_ == max_;
  }
  UpdateTexts(TRUE);
  Refill();
}

void CKalimoDlgSettingsScale::OnReset() {
  max_ = graphMode_ ? defMax_ : FLT_MAX;
  min_ = graphMode_ ? defMin_ : -FLT_MAX;
  autoMax_ = TRUE;
  autoMin_ = TRUE;
  UpdateTexts(TRUE);
  Refill();
}

void CKalimoDlgSettingsScale::OnOK() {
  if (scale_ != nullptr) {
    // In graph mode this updates only the page's own record, so the graph is told separately.
    scale_->min = min_;
    scale_->max = max_;
    if (graphMode_ && graph_ != nullptr) graph_->SetVerticalScale(unit_.c_str(), min_, max_);
  }
  if (keepAsDefault) {
    SaveDefaults();
    DefaultsStored();
  }
}

void CKalimoDlgSettingsScale::SaveDefaults() {
  // The name is part of both profile keys, so a scale without one cannot be stored.
  if (copy_.name[0] == '\0') return;
  // "%f" in the C locale, whatever the user's.
  registry_->WriteProfileString(ScaleKey(copy_.name, true).c_str(), FormatScaleEnd(max_, autoMax_).c_str());
  registry_->WriteProfileString(ScaleKey(copy_.name, false).c_str(), FormatScaleEnd(min_, autoMin_).c_str());
}
